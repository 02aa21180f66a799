// corvale import of IRDB's CSV files: small files of IRDB's shape under a
// codes/Manufacturer/Type/ tree, one device a file, the protocol by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "import/Import.h"
#include "tests/support/Render.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace corvale {
namespace {

namespace fs = std::filesystem;

const char* const kHeader = "functionname,protocol,device,subdevice,function\n";

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A library of the bundled protocols and no devices.
std::string ProtocolsOnly(const test::TempDir& dir) {
    const std::string library = dir.MakeFolder("lib");
    for (const auto& entry : fs::directory_iterator(test::BundledLibrary()))
        if (entry.path().extension() == ".irp") fs::copy(entry.path(), library);
    return library;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

TEST(IrdbImport, ATreeImportsInOneRunOneDeviceAFile) {
    test::TempDir dir;
    const std::string library = ProtocolsOnly(dir);
    dir.Write("codes/Sony/TV/1,-1.csv", std::string(kHeader) +
                                            "POWER,Sony12,1,-1,21\n"
                                            "PREVIOUS ,<<,Sony12,1,-1,48\n"  // a name holding commas
                                            ",Sony12,1,-1,3\n"               // no name
                                            "POWER,Sony12,1,-1,46\n");       // a name twice
    dir.Write("codes/Sony/DVD Player/26,73.csv", std::string(kHeader) + "PLAY,Sony20,26,73,50\r\n");
    // IRDB's spelling in any case finds the library's protocol; NEC1's
    // subdevice 255-D is what it sends anyway.
    dir.Write("codes/NEC/Projector/4,251.csv", std::string(kHeader) + "ON,nec1,4,251,8\nUP,NECX2,7,8,1\n");
    dir.Write("codes/Acme/Unknown_Box/2,-1.csv", std::string(kHeader) + "A,Denon{1},2,-1,5\n");
    dir.Write("codes/Acme/readme.txt", "not a code file");

    ImportOptions options;
    options.Library = library;
    const ImportResult result = ImportFiles(options, {dir.Path("codes")});
    EXPECT_EQ(result.FailedFiles, 0) << Joined(result.Messages);
    ASSERT_EQ(result.Written.size(), 5u);  // the projector's two protocols are two devices

    EXPECT_EQ(ReadText(library + "/Sony TV 1,-1.dvc"),
              "' Imported from 1,-1.csv (IRDB CSV)\r\nMANUFACTURER=Sony\r\nDEVICE=TV\r\nMODEL=TV 1,-1\r\n"
              "FORMAT=Sony12\r\n[KEYCODES]\r\nPOWER=1,21\r\nPREVIOUS ,<<=1,48\r\nKEY 3=1,3\r\nPOWER 2=1,46\r\n");
    EXPECT_NE(ReadText(library + "/Sony DVD Player 26,73.dvc").find("FORMAT=Sony20\r\n[KEYCODES]\r\nPLAY=26,50,S=73"),
              std::string::npos);
    EXPECT_NE(ReadText(library + "/NEC Projector 4,251 (nec1).dvc").find("FORMAT=nec1\r\n[KEYCODES]\r\nON=4,8"),
              std::string::npos);
    EXPECT_NE(ReadText(library + "/NEC Projector 4,251 (NECX2).dvc").find("UP=7,1,S=8"), std::string::npos);
    const std::string box = ReadText(library + "/Acme Box 2,-1.dvc");
    EXPECT_NE(box.find("DEVICE=\r\nMODEL=Box 2,-1\r\nFORMAT=Denon{1}"), std::string::npos) << box;

    // What was written sends what the protocol sends for the row's codes.
    const test::RenderedCode play = test::RenderFrom(library, "Sony DVD Player 26,73").codes.at(0);
    dir.Write("lib/zz sony20.dvc", "FORMAT=SONY20\nDEVICECODE=26\n[KEYCODES]\nPLAY=50,S=73\n");
    EXPECT_EQ(play, test::RenderFrom(library, "zz sony20").codes.at(0));
    const test::RenderedCode up = test::RenderFrom(library, "NEC Projector 4,251 (NECX2)").codes.at(0);
    dir.Write("lib/zz necx2.dvc", "FORMAT=NECx2\nDEVICECODE=7\n[KEYCODES]\nUP=1,S=8\n");
    EXPECT_EQ(up, test::RenderFrom(library, "zz necx2").codes.at(0));
    EXPECT_EQ(up.once[3 + 2 * (8 + 3)], -1692);  // S=8: bit 3 of the subdevice is a one
}

TEST(IrdbImport, RowsTheLibraryCannotSendAreListedAndTheRestWritten) {
    test::TempDir dir;
    const std::string library = ProtocolsOnly(dir);
    const std::string file = dir.Write("codes/Acme/TV/4,-1.csv", std::string(kHeader) +
                                                                     "ON,NEC1,4,-1,8\n"
                                                                     "MENU,Zaptor-36,1,2,3\n"
                                                                     "OFF,NEC1,4,12,9\n"
                                                                     "BAD,NEC1,x,-1,2\n"
                                                                     "BIG,NEC1,4,-1,70000\n"
                                                                     "SHORT,NEC1,4\n"
                                                                     "UP,Zaptor-36,1,2,4\n");
    ImportOptions options;
    options.Library = library;
    const ImportResult result = ImportFiles(options, {file});
    EXPECT_EQ(result.FailedFiles, 1);
    ASSERT_EQ(result.Messages.size(), 6u) << Joined(result.Messages);
    EXPECT_EQ(result.Messages[0],
              file +
                  ", line 3: the protocol Zaptor-36 is not in the library; the row MENU,Zaptor-36,1,2,3 is "
                  "left out");
    EXPECT_EQ(result.Messages[1], file +
                                      ", line 4: the library's NEC1 sends no subdevice of its own; the row "
                                      "OFF,NEC1,4,12,9 is left out");
    EXPECT_NE(result.Messages[2].find(file + ", line 5: the row BAD,NEC1,x,-1,2 is left out"), std::string::npos);
    EXPECT_NE(result.Messages[3].find("line 6: the row BIG,NEC1,4,-1,70000 is left out"), std::string::npos);
    EXPECT_NE(result.Messages[4].find("line 7: not a row of functionname,protocol,device,subdevice,function"),
              std::string::npos);
    EXPECT_NE(result.Messages[5].find("line 8: the protocol Zaptor-36"), std::string::npos);
    ASSERT_EQ(result.Written.size(), 1u);
    const std::string device = ReadText(result.Written[0]);
    EXPECT_NE(device.find("[KEYCODES]\r\nON=4,8\r\n"), std::string::npos) << device;
    EXPECT_EQ(device.find("OFF"), std::string::npos);
}

TEST(IrdbImport, TheCommandTellsWhatItLeftOutAndFailsOnlyThen) {
    test::TempDir dir;
    const std::string library = ProtocolsOnly(dir);
    dir.Write("good/codes/Sony/TV/1,-1.csv", std::string(kHeader) + "POWER,Sony12,1,-1,21\n");
    dir.Write("bad/codes/Sony/TV/1,-1.csv", std::string(kHeader) + "POWER,Zaptor-36,1,-1,21\n");
    dir.MakeFolder("empty");

    auto run = test::RunCorvale("import --library '" + library + "' '" + dir.Path("good") + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, library + "/Sony TV 1,-1.dvc\n");
    EXPECT_EQ(run.err, "");

    // A file of only rows the library cannot send writes nothing.
    run = test::RunCorvale("import --library '" + library + "' '" + dir.Path("bad") + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("line 2: the protocol Zaptor-36 is not in the library"), std::string::npos) << run.err;

    run = test::RunCorvale("import --library '" + library + "' '" + dir.Path("empty") + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, dir.Path("empty") + ": the folder holds no .csv files\n");

    // A CSV file of another shape is no IRDB file: nothing is taken from it.
    const std::string other = dir.Write("other.csv", "name,code\nPOWER,12\n");
    run = test::RunCorvale("import --library '" + library + "' '" + other + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(fs::exists(library + "/Sony TV 1,-1 2.dvc"), false);
}

}  // namespace
}  // namespace corvale
