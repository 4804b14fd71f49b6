// The real program started from a folder whose name is not valid UTF-8.

#include "tests/test_support.h"

#include <QDir>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every entry below root, recursively, as paths relative to it.
std::vector<std::string> tree(const fs::path& root) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        found.push_back(fs::relative(entry.path(), root).string());
    std::sort(found.begin(), found.end());
    return found;
}

// Starts program in cwd with the offscreen platform; returns its process id.
pid_t start(const fs::path& program, const fs::path& cwd) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(cwd.c_str()) != 0)
            ::_exit(127);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

} // namespace

// CP1251 and KOI8-R folder names: the program shows its error box and waits, having opened no
// store, created no folder and written nothing anywhere.
TEST(Startup, AProgramFolderNameThatIsNotUtf8WritesNothing) {
    for (const char* folderName : {"\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0", "\xF0\xD2\xCF\xC7"}) {
        tvtest::TempFolder root;
        const fs::path base(root.path().toStdString());
        const fs::path programDir = base / folderName;
        const fs::path cwd = base / "cwd";
        fs::create_directory(programDir);
        fs::create_directory(cwd);
        fs::copy_file(TRELVANE_EXE, programDir / "Trelvane");
        const std::vector<std::string> before = tree(base);

        const pid_t pid = start(programDir / "Trelvane", cwd);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        int status = 0;
        const bool stillRunning = ::waitpid(pid, &status, WNOHANG) == 0; // the box is up
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);

        EXPECT_TRUE(stillRunning);
        EXPECT_EQ(tree(base), before);
    }
}
