// Render's output rules, on the writers and the host's file calls.
#include "render/outputs.h"

#include "platform/host/host_files.h"
#include "render/windows_names.h"

#include <cerrno>
#include <csignal>
#include <vector>

namespace {

using namespace host_files;

OutputPlan refused(const std::string &path, int error) {
    return OutputPlan{OutputWay::refuse, path, error};
}

// A link whose end exists: the host follows it (so that the links of /proc, which lead to
// no name, work too), and a regular file at its end is replaced under its own name.
OutputPlan planThroughLink(const std::string &link, const Status &end) {
    if (end.kind == Kind::folder) {
        return refused(link, EISDIR);
    }
    if (end.kind != Kind::regularFile) {
        return OutputPlan{OutputWay::writeInto, link, 0};
    }
    std::string resolved;
    if (const int error = realPath(link, resolved); error < 0) {
        return refused(link, -error);
    }
    return OutputPlan{OutputWay::replaceAtomically, resolved, 0};
}

extern "C" void removeTemporariesAndEnd(int signalNumber) {
    removeTemporaryFiles();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

} // namespace

OutputKind classifyOutput(const std::string &name) {
    Status status;
    statusOf(name, false, status);
    switch (status.kind) {
    case Kind::missing:
        return OutputKind::missing;
    case Kind::regularFile:
        return OutputKind::regularFile;
    case Kind::link:
        return OutputKind::link;
    case Kind::folder:
        return OutputKind::directory;
    case Kind::deviceOrFifo:
        break;
    }
    return OutputKind::deviceOrFifo;
}

OutputPlan planOutput(const std::string &name) {
    constexpr int mostLinks = 40; // as many as the kernel follows
    std::string path = name;
    for (int hop = 0; hop <= mostLinks; ++hop) {
        switch (classifyOutput(path)) {
        case OutputKind::missing:
        case OutputKind::regularFile:
            return OutputPlan{OutputWay::replaceAtomically, path, 0};
        case OutputKind::deviceOrFifo:
            return OutputPlan{OutputWay::writeInto, path, 0};
        case OutputKind::directory:
            return refused(path, EISDIR);
        case OutputKind::link:
            break;
        }
        Status end;
        const int followed = statusOf(path, true, end);
        if (followed == 0) {
            return planThroughLink(path, end);
        }
        if (followed != -ENOENT) {
            return refused(path, -followed);
        }
        // A link to a name not taken yet: the new file is made where the link leads.
        const auto target = linkText(path);
        if (!target) {
            return refused(path, ENOENT);
        }
        path = target->starts_with('/') ? *target : folderOf(path) + *target;
    }
    return refused(name, ELOOP);
}

namespace {

// A name not taken yet as the file system will compare it once it is: Windows takes X.PLT,
// x.plt. and "x.plt " for x.plt.
std::string nameAsCompared(const std::string &name) {
#ifdef _WIN32
    return windowsNameKey(name);
#else
    return name;
#endif
}

} // namespace

bool sameFile(const std::string &a, const std::string &b) {
    // A file that exists is known by its device and inode; a name not taken yet by its
    // folder's and its own name.
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::string name;
        bool operator==(const Identity &) const = default;
    };
    const auto identity = [](const std::string &given) {
        const std::string path = planOutput(given).path;
        Status status;
        if (statusOf(path, true, status) == 0) {
            return Identity{status.device, status.inode, ""};
        }
        const std::string folder = folderOf(path);
        if (statusOf(folder.empty() ? "." : folder, true, status) == 0) {
            return Identity{status.device, status.inode, nameAsCompared(lastName(path))};
        }
        return Identity{0, 0, nameAsCompared(path)};
    };
    return identity(a) == identity(b);
}

FileResult writeOutputsTogether(std::span<const FileToWrite> files, std::size_t *failed,
                                std::span<const PendingFile> along) {
    std::vector<PendingFile> replaced;
    std::vector<PendingFile> streams;
    SetResult outcome;
    for (std::size_t i = 0; i < files.size() && outcome.result.ok(); ++i) {
        const OutputPlan plan = planOutput(files[i].name);
        if (plan.way == OutputWay::refuse) {
            outcome = SetResult{FileResult{plan.error}, i};
        }
        if (plan.way == OutputWay::replaceAtomically) {
            removeAbandonedTemporaries(plan.path);
        }
        auto &kind = plan.way == OutputWay::writeInto ? streams : replaced;
        kind.push_back({plan.path, files[i].bytes, i});
    }
    replaced.insert(replaced.end(), along.begin(), along.end());
    const auto writeStreams = [&streams] {
        for (const PendingFile &stream : streams) {
            const FileResult result = writeInto(stream.path, stream.bytes);
            if (!result.ok()) {
                return SetResult{result, stream.index};
            }
        }
        return SetResult{};
    };
    if (outcome.result.ok()) {
        outcome = writeFilesTogether(replaced, WhenTaken::replace, writeStreams);
    }
    if (!outcome.result.ok() && failed != nullptr) {
        *failed = outcome.failed;
    }
    return outcome.result;
}

StreamedOutput::StreamedOutput(const std::string &name) {
    const OutputPlan plan = planOutput(name);
    if (plan.way == OutputWay::refuse) {
        refusal_ = FileResult{plan.error};
        return;
    }
    if (plan.way == OutputWay::replaceAtomically) {
        removeAbandonedTemporaries(plan.path);
    }
    file_ = std::make_unique<StreamedFile>(plan.path, plan.way == OutputWay::writeInto
                                                          ? StreamedFile::Way::writeInto
                                                          : StreamedFile::Way::replace);
}

FileResult writeRunOutputs(RunOutputs &outputs, std::string &failedName) {
    std::vector<PendingFile> streamed;
    for (StreamedToWrite &output : outputs.streamed) {
        if (const FileResult result = output.file->complete(); !result.ok()) {
            failedName = output.name;
            return result;
        }
        if (StagedFile *staged = output.file->staged(); staged != nullptr) {
            streamed.push_back({"", {}, outputs.whole.size() + streamed.size(), staged});
        }
    }
    std::size_t failed = 0;
    const FileResult result = writeOutputsTogether(outputs.whole, &failed, streamed);
    if (!result.ok()) {
        failedName = failed < outputs.whole.size()
                         ? outputs.whole[failed].name
                         : outputs.streamed[failed - outputs.whole.size()].name;
    }
    return result;
}

void removeTemporaryFilesOnSignals() {
    // Every signal whose default ends the program, but those of its own faults (SIGSEGV,
    // SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), which must reach the debugger and
    // the sanitizers unchanged. Windows' C runtime has only SIGINT, SIGTERM and Ctrl+Break's
    // SIGBREAK.
    std::vector<int> endingSignals = {
        SIGINT,   SIGTERM,
#ifdef _WIN32
        SIGBREAK,
#else
        SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
#endif
#ifdef SIGPOLL
        SIGPOLL,
#endif
#ifdef SIGPWR
        SIGPWR,
#endif
    };
#ifdef SIGRTMIN
    for (int realTime = SIGRTMIN; realTime <= SIGRTMAX; ++realTime) {
        endingSignals.push_back(realTime);
    }
#endif
    for (const int signalNumber : endingSignals) {
        // A signal ignored by whoever started the program (nohup's SIGHUP, a shell's SIGPIPE)
        // stays ignored.
        if (std::signal(signalNumber, removeTemporariesAndEnd) == SIG_IGN) {
            std::signal(signalNumber, SIG_IGN);
        }
    }
}
