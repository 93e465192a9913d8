// The built demo as a process on the real clock, started as tools/run.sh starts it but with the launcher
// answered by the dialog script: windowed 800 x 600, vertical sync off (so every frame of the loading bar
// presents), no antialiasing. Run it on a virtual X server of that size:
//   xvfb-run -a -s "-screen 0 800x600x24" build/tests/demos/quelfor/bench_demos_quelfor_show
// (tools/measure-show.sh does). The program's Presents come from its Present log (KORVAN_TEST_PRESENT_LOG,
// the real monotonic time of each); the launcher's OK is the moment the X server reports the launcher's
// window gone, which the dialog does right after OK's handler has read the settings. Counters, in seconds:
// - ok_to_first_frame: from OK to the Present of the show's first frame (the Present after the loading
//   bar's frames and the one that ends loading), the start-up the goal of 2 s is about;
// - ok_to_bar: from OK to the loading bar's first frame (the application's start: window, device);
// - loading: from the bar's first frame to the show's first frame;
// - start_to_ok: from starting the process to OK (the launcher's own start, not part of the goal).
// ShowStart ends the program by a signal once the show's first frame is there; Show plays the whole show
// and adds each section's frame rate (demos/quelfor/sync/sections.txt, on the Presents' real time from the
// first frame) as "fps_<key>_<part>", and the frame rate over the whole show.
#include "BenchmarkStand.h"

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace DemoBench;

namespace
{

const char* const PartNames[] = {"",      "Tavlerom",   "Slime", "Corridor",
                                 "Cubes", "CubePixels", "Balls", "Tavlerom"};

double Now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::vector<double> ReadNumbers(const std::string& path, bool skipComments)
{
    std::vector<double> numbers;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
    {
        if (skipComments && (line.empty() || line[0] == '#'))
            continue;
        std::istringstream fields(line);
        double value = 0;
        if (fields >> value)
            numbers.push_back(value);
    }
    return numbers;
}

std::string ReadText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// One run of the program in a folder of its own holding a copy of the archive.
class Run
{
public:
    Run()
    {
        char name[] = "/tmp/quelfor-show-XXXXXX";
        if (mkdtemp(name))
            folder = name;
    }
    ~Run()
    {
        if (program > 0)
        {
            kill(program, SIGKILL);
            waitpid(program, nullptr, 0);
        }
        if (display)
            XCloseDisplay(display);
        if (!folder.empty())
        {
            for (const char* file : {"quelfor.vxq", "presents.txt", "stderr.txt"})
                unlink((folder + "/" + file).c_str());
            rmdir(folder.c_str());
        }
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Starts the program; false with the reason in error.
    bool Start()
    {
        if (folder.empty())
            return Fail("no scratch folder");
        if (!std::getenv("DISPLAY") || !(display = XOpenDisplay(nullptr)))
            return Fail("no X display: run under xvfb-run -a -s \"-screen 0 800x600x24\"");
        // Top-level windows coming and going: the launcher's is the first one mapped.
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, False);
        // A copy, so that a build that makes the archive again meanwhile leaves the run alone.
        std::error_code failure;
        if (!std::filesystem::copy_file(QUELFOR_BUILT_ARCHIVE, folder + "/quelfor.vxq", failure))
            return Fail("cannot copy the archive: " + failure.message());
        const std::string log = folder + "/presents.txt", errors = folder + "/stderr.txt";
        started = Now();
        program = fork();
        if (program < 0)
            return Fail("fork failed");
        if (program == 0)
        {
            if (chdir(folder.c_str()) != 0)
                _exit(127);
            const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0)
                dup2(err, 2);
            setenv("KORVAN_TEST_PRESENT_LOG", log.c_str(), 1);
            setenv("KORVAN_TEST_UI", "uncheck 1005;uncheck 1006;select 1002 800x600;click 1", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 0);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            execl(QUELFOR_PROGRAM, QUELFOR_PROGRAM, static_cast<char*>(nullptr));
            _exit(127);
        }
        return true;
    }

    // Follows the program until the Present log holds at least the given number of lines (0: until it
    // ends by itself); false with the reason in error when it ended otherwise.
    bool Follow(size_t presents)
    {
        const int fd = ConnectionNumber(display);
        for (;;)
        {
            pollfd wait = {fd, POLLIN, 0};
            poll(&wait, 1, 20);
            while (XPending(display))
            {
                XEvent event;
                XNextEvent(display, &event);
                const double at = Now();
                if (event.type == MapNotify && !launcher)
                    launcher = event.xmap.window;
                else if (ok == 0 && launcher &&
                         ((event.type == UnmapNotify && event.xunmap.window == launcher) ||
                          (event.type == DestroyNotify && event.xdestroywindow.window == launcher)))
                    ok = at;
            }
            int status = 0;
            if (waitpid(program, &status, WNOHANG) == program)
            {
                program = 0;
                Read();
                const std::string text = ReadText(folder + "/stderr.txt");
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    return Fail("the program ended with status " + std::to_string(status) + ": " + text);
                if (text.find("Korvan Exception") != std::string::npos)
                    return Fail(text);
                if (presents > 0)
                    return Fail("the program ended after " + std::to_string(times.size()) + " Presents");
                return true;
            }
            if (presents > 0)
            {
                Read();
                if (times.size() >= presents)
                    return true;
            }
        }
    }

    // Ends the program (it is not waited for further).
    void Stop()
    {
        if (program > 0)
        {
            kill(program, SIGTERM);
            waitpid(program, nullptr, 0);
            program = 0;
        }
    }

    bool Fail(const std::string& why)
    {
        error = why;
        return false;
    }

    void Read() { times = ReadNumbers(folder + "/presents.txt", false); }

    std::string folder;
    Display* display = nullptr;
    pid_t program = 0;
    Window launcher = 0;
    double started = 0, ok = 0;
    std::vector<double> times;
    std::string error;
};

// The show's first frame is the Present after the bar's frames and the one that ends loading.
size_t FirstShowFrame()
{
    return ReadNumbers(QUELFOR_PROGRESS, true).size() + 1;
}

// The start-up times of the runs, summed; reported as each run's average.
struct StartUp
{
    double okToFirstFrame = 0, okToBar = 0, loading = 0, startToOk = 0;

    // Adds a run that reached the show's first frame; false when the launcher's OK was not seen.
    bool Add(const Run& run, size_t first)
    {
        if (run.ok == 0)
            return false;
        okToFirstFrame += run.times[first] - run.ok;
        okToBar += run.times[0] - run.ok;
        loading += run.times[first] - run.times[0];
        startToOk += run.ok - run.started;
        return true;
    }

    void Report(benchmark::State& bench) const
    {
        const auto average = benchmark::Counter::kAvgIterations;
        bench.counters["ok_to_first_frame"] = benchmark::Counter(okToFirstFrame, average);
        bench.counters["ok_to_bar"] = benchmark::Counter(okToBar, average);
        bench.counters["loading"] = benchmark::Counter(loading, average);
        bench.counters["start_to_ok"] = benchmark::Counter(startToOk, average);
    }
};

void ShowStart(benchmark::State& bench)
{
    const size_t first = FirstShowFrame();
    StartUp startUp;
    for (auto _ : bench)
    {
        Run run;
        if (!run.Start() || !run.Follow(first + 1))
        {
            bench.SkipWithError(run.error.c_str());
            return;
        }
        run.Stop();
        const double before = startUp.okToFirstFrame;
        if (!startUp.Add(run, first))
        {
            bench.SkipWithError("the launcher's window was not seen to go");
            return;
        }
        bench.SetIterationTime(startUp.okToFirstFrame - before);
    }
    startUp.Report(bench);
}
BENCHMARK(ShowStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void Show(benchmark::State& bench)
{
    const size_t first = FirstShowFrame();
    const std::vector<Section> sections = ReadSections();
    StartUp startUp;
    for (auto _ : bench)
    {
        Run run;
        if (!run.Start() || !run.Follow(0))
        {
            bench.SkipWithError(run.error.c_str());
            return;
        }
        if (run.times.size() <= first || !startUp.Add(run, first))
        {
            bench.SkipWithError("no frame of the show, or the launcher's window was not seen to go");
            return;
        }
        const double t0 = run.times[first];
        const double shown = run.times.back() - t0;
        for (const Section& section : sections)
        {
            int frames = 0;
            for (size_t i = first; i < run.times.size(); ++i)
                frames += run.times[i] - t0 >= section.from && run.times[i] - t0 < section.to;
            const char* part = section.key > 0 && section.key < 8 ? PartNames[section.key] : "none";
            bench.counters["fps_" + std::to_string(section.key) + "_" + part] =
                frames / (section.to - section.from);
        }
        bench.counters["fps"] = static_cast<double>(run.times.size() - first) / shown;
        bench.SetIterationTime(shown);
    }
    startUp.Report(bench);
}
BENCHMARK(Show)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

} // namespace
