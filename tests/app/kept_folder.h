// tests/app/kept_folder.h: a scratch folder for what the program keeps between runs (the muted
// choice, the best games), so that a test that plays a game to its end never writes into the
// home folder of whoever runs the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fourfall::test {

// Points XDG_DATA_HOME and XDG_CONFIG_HOME at a fresh folder of its own for its lifetime, and
// removes the folder with everything in it at its end.
class KeptFolder {
  public:
    KeptFolder() {
        char folder[] = "/tmp/fourfall_test_XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            ADD_FAILURE() << "no scratch folder for the kept files";
            return;
        }
        path = folder;
        setenv("XDG_DATA_HOME", (path + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
    }
    ~KeptFolder() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
    KeptFolder(const KeptFolder&) = delete;
    KeptFolder& operator=(const KeptFolder&) = delete;

    // The folder; empty when it could not be made.
    std::string path;
};

}  // namespace fourfall::test
