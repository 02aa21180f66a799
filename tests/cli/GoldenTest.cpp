// What corvale slinke, pronto and adi write for every bundled device, against
// golden files; a refusal is recorded there too (exit status and message).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "defs/Subroutines.h"
#include "host/Files.h"
#include "tests/support/Golden.h"
#include "tests/support/Render.h"
#include "tests/support/RunCommand.h"

namespace corvale {
namespace {

std::string Library() { return "--library '" + test::BundledLibrary() + "'"; }

// The device names of the bundled library, as their files are named.
std::vector<std::string> BundledDevices() {
    std::vector<std::string> devices;
    for (const std::string& file : ListFilesWithExtension(test::BundledLibrary(), ".dvc"))
        devices.push_back(file.substr(0, file.size() - 4));
    EXPECT_GE(devices.size(), 10u);
    return devices;
}

TEST(Golden, SlinkeCodeFilesInBothForms) {
    for (const std::string& device : BundledDevices()) {
        for (const bool cdj : {false, true}) {
            SCOPED_TRACE(device + (cdj ? " CDJ" : " raw"));
            test::TempDir dir;
            const auto result = test::RunCorvale("slinke " + Library() + (cdj ? " --cdj" : "") + " --out-dir '" +
                                                 dir.Path() + "' '" + device + "'");
            // The file as written, then how the run ended if it did not end well.
            std::string text;
            int files = 0;
            for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
                ++files;
                text += test::ReadWholeFile(entry.path().string());
                if (result.status == 0) {
                    EXPECT_EQ(result.out, entry.path().string() + "\n");
                }
            }
            EXPECT_LE(files, 1);
            test::CommandResult failure = result;
            failure.out = "";
            text += test::Recorded(failure, dir.Path());
            // The existing files are named as the window lists the devices.
            test::ExpectGolden(text, "slinke/" + UpperCase(device) + (cdj ? ".cdj.cde" : ".cde"));
        }
    }
}

TEST(Golden, ProntoRows) {
    for (const std::string& device : BundledDevices()) {
        SCOPED_TRACE(device);
        test::TempDir dir;
        const auto result =
            test::RunCorvale("pronto " + Library() + " --db '" + dir.Path("x.mdb") + "' --new '" + device + "'");
        test::ExpectGolden(test::Recorded(result, dir.Path()), "pronto/" + device + ".txt");
    }
}

TEST(Golden, AdiKeyFilesRecognizeAndTransmit) {
    for (const std::string& device : BundledDevices()) {
        for (const bool transmit : {false, true}) {
            SCOPED_TRACE(device + (transmit ? " transmit" : " recognize"));
            test::TempDir dir;
            const std::string file = dir.Path("x.lir");
            const auto run = test::RunCorvale("adi " + Library() + (transmit ? " --transmit" : "") + " --file '" +
                                              file + "' '" + device + "'");
            const auto dump = test::RunCorvale("adi --dump '" + file + "'");
            test::ExpectGolden(test::Recorded(run, dir.Path()) + "[dump]\n" + test::Recorded(dump, dir.Path()),
                               "adi/" + device + (transmit ? ".transmit.txt" : ".txt"));
        }
    }
}

}  // namespace
}  // namespace corvale
