// tests/app/failing_writes.h: a disk that fills up, for the tests of the files the program keeps:
// a limit on the size of files this process writes, and the error stream read through a pipe,
// which a file would not hold while that limit stands.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <iostream>
#include <string>

// Files may grow no larger than a few bytes: a save's write stops halfway, as on a full disk.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Past the limit a write fails with EFBIG instead of ending the process.
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*oldHandler_)(int);
};

// What run writes on the error stream. A pipe takes it rather than a file, as a file could not
// grow while a test holds the file size down.
template <typename Run>
std::string errorsOf(Run run) {
    int ends[2];
    if (pipe(ends) != 0) return "no pipe for the error stream\n";
    const int saved = dup(2);
    dup2(ends[1], 2);
    close(ends[1]);
    run();
    std::cerr.flush();
    dup2(saved, 2);
    close(saved);
    std::string text;
    char part[4096];
    for (ssize_t got; (got = read(ends[0], part, sizeof part)) > 0;)
        text.append(part, static_cast<size_t>(got));
    close(ends[0]);
    return text;
}
