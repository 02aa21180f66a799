// A program state over a fresh IR-code database made from the template.
#pragma once

#include <filesystem>

#include "pronto/Database.h"
#include "shell/runs/DatabaseCommands.h"
#include "tests/support/Library.h"

namespace corvale::test {

// Gives each test its own database, copied from the template and opened in the state, so that rows
// written by one test do not reach another or the template.
struct DatabaseTest : LibraryTest {
    std::string path;

    void SetUp() override {
        LibraryTest::SetUp();
        state.ProgramFolder = dir.MakeFolder("program");
        std::filesystem::copy_file(CORVALE_TEMPLATE, dir.Path("program/Empty_Tamsel.mdb"));
        path = dir.Path("codes.mdb");
        std::filesystem::copy_file(CORVALE_TEMPLATE, path);
        OpenCodeDatabase(state, path);
    }
    // The rows of a table as text, in stored order: "v1|v2|...".
    std::vector<std::string> Rows(const std::string& sql) {
        std::vector<std::string> rows;
        Statement statement = state.CodeDatabase->Prepare(sql.c_str());
        while (statement.Step()) {
            std::string row;
            // The bar goes before each column but the first, so a one-column row is plain text.
            for (int c = 0; c < statement.Columns(); ++c) row += (c ? "|" : "") + statement.Text(c);
            rows.push_back(row);
        }
        return rows;
    }
    // Builds a record without storing it. Label, button and function vary; the full text follows
    // from the label, as "text POWER", and the other fields are fixed.
    IRCodeRecord Record(const std::string& label, int32_t button, int32_t function) {
        IRCodeRecord r;
        r.Label = label;
        r.ButtonID = button;
        r.FunctionID = function;
        r.FullText = "text " + label;
        r.Details = "0x0000";
        r.Carrier = 106;
        r.OnceCounter = 1;
        r.IRcode = "1 2 ";
        return r;
    }
};

}  // namespace corvale::test
