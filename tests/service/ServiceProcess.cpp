/*
 * Runs the service executable as a forked child with its own temporary folder and state file.
 * Start polls that file until the child names its HTTP port, and gives up if the child exits
 * first. Stop sends SIGTERM and reaps the child. The destructor calls Stop and then deletes the
 * folder, so an object whose Start failed still cleans up.
 */
#include "ServiceProcess.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

bool CServiceProcess::Start(const std::vector<std::string>& extraArgs) {
    // mkdtemp replaces the Xs in place, so this must be a writable array rather than a literal
    // pointer.
    char dir[] = "/tmp/vx-service-test-XXXXXX";
    if (!mkdtemp(dir)) return false;
    m_strDir = dir;
    m_strState = m_strDir + "/service.state";
    std::vector<std::string> args = {VX_SERVICE_EXE, "--state", m_strState, "--http-port", "0"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());

    m_nPid = fork();
    if (m_nPid == 0) {
        std::vector<char*> argv;
        // execv needs non-const char pointers; the child's copy of args stays alive until exec
        // replaces the process.
        for (auto& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when exec fails; _exit ends the child without running the parent's exit
        // handlers or flushing its copied stream buffers.
        _exit(127);
    }
    if (m_nPid < 0) return false;
    // Up to 1000 polls of 10 ms, about ten seconds, before giving up.
    for (int i = 0; i < 1000; ++i) {
        std::ifstream f(m_strState);
        std::string line;
        while (std::getline(f, line)) {
            // rfind at position 0 is a prefix test; substr(10) skips "http_port=". stoi throws if
            // the value is not a number.
            if (line.rfind("http_port=", 0) == 0)
                m_nHttpPort = std::stoi(line.substr(10));
            else if (line.rfind("https_port=", 0) == 0)
                m_nHttpsPort = std::stoi(line.substr(11));
        }
        if (m_nHttpPort > 0) return true;
        // If the child has already exited, it is reaped here and the pid cleared, so Stop will not
        // signal a reused pid.
        if (waitpid(m_nPid, nullptr, WNOHANG) == m_nPid) {
            m_nPid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // On timeout the child is left running, and the destructor stops it.
    return false;
}

int CServiceProcess::Stop() {
    if (m_nPid <= 0) return -1;
    kill(m_nPid, SIGTERM);
    int status = 0;
    waitpid(m_nPid, &status, 0);
    m_nPid = -1;
    // A death by signal yields -1, so 0 means the service caught SIGTERM and exited normally with
    // status 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

CServiceProcess::~CServiceProcess() {
    Stop();
    if (!m_strDir.empty()) std::filesystem::remove_all(m_strDir);
}
