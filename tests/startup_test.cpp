// The real program started as a process of its own: from a folder whose name is not valid
// UTF-8, and with options on its command line.

#include "tests/test_support.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <fcntl.h>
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

// Starts program in cwd with the offscreen platform, set through its environment, and the
// arguments after its name; its error output goes to errorsTo when one is named. Returns its
// process id.
pid_t start(const fs::path& program, const fs::path& cwd, std::vector<std::string> arguments = {},
            const fs::path& errorsTo = {}) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(cwd.c_str()) != 0)
            ::_exit(127);
        if (!errorsTo.empty()) {
            const int errors = ::open(errorsTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (errors < 0 || ::dup2(errors, STDERR_FILENO) < 0)
                ::_exit(127);
        }
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execv(program.c_str(), argv.data());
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

// Qt's own options on the command line change nothing: were Qt given them, it would not find
// the platform named here and the program would end at once, having made nothing; it would
// complain of the style it cannot make; the window's title and direction would change.
TEST(Startup, TakesNoOptionsFromItsCommandLine) {
    tvtest::TempFolder root;
    const fs::path base(root.path().toStdString());
    fs::copy_file(TRELVANE_EXE, base / "Trelvane");
    const pid_t pid = start(base / "Trelvane", base,
                            {"-platform", "nosuchplatform", "-style", "nosuchstyle", "-reverse",
                             "-qwindowtitle", "Other"},
                            base / "errors.txt");
    ASSERT_GT(pid, 0);

    // The library folder is made once the application object and the window exist.
    int status = 0;
    bool running = true;
    for (int wait = 0; wait < 2400 && running && !fs::exists(base / "FS" / "lib"); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        running = ::waitpid(pid, &status, WNOHANG) == 0;
    }
    running = running && ::waitpid(pid, &status, WNOHANG) == 0;
    if (running) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    QFile errorsFile(QString::fromStdString((base / "errors.txt").string()));
    ASSERT_TRUE(errorsFile.open(QIODevice::ReadOnly));
    const std::string errors = errorsFile.readAll().toStdString();

    EXPECT_TRUE(running) << errors;
    EXPECT_TRUE(fs::is_directory(base / "FS" / "lib"));
    EXPECT_EQ(errors.find("nosuch"), std::string::npos) << errors;
}
