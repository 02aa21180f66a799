// Makes the empty IR-code database template from the schema file:
//   corvale_make_template SCHEMA.sql OUTPUT.mdb
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "pronto/Database.h"

// Builds the database under a partial name and renames it last, so a failing schema leaves an
// earlier output file as it was. Exits with 2 on a wrong argument count and 1 when the schema can
// not be read or run.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: corvale_make_template SCHEMA.sql OUTPUT.mdb\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string schema((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        std::cerr << "can not read " << argv[1] << '\n';
        return 1;
    }
    const std::string output = argv[2];
    const std::string partial = output + ".partial";
    // A partial file left by a stopped run could already hold tables, and the schema would then
    // run on top of them.
    std::filesystem::remove(partial);
    try {
        auto db = corvale::Database::Open(partial, corvale::DatabasePassword(), true);
        char* error = nullptr;
        if (sqlite3_exec(db->Handle(), schema.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::cerr << "schema: " << (error ? error : "failed") << '\n';
            sqlite3_free(error);
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    // `db` went out of scope with the try block, so the file is closed before it is moved.
    std::filesystem::rename(partial, output);
    return 0;
}
