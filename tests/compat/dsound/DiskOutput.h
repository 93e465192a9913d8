// Routes SDL's audio into a file through its disk driver for the lifetime of the object, then reads
// back what was played (stereo floats at the output rate) and measures tones in it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace soundtest
{
class DiskOutput
{
public:
    explicit DiskOutput(const std::string& name)
        : path_(testing::TempDir() + "/" + name + "-" + std::to_string(getpid()) + ".raw")
    {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        hadDriver_ = driver != nullptr;
        if (driver)
            oldDriver_ = driver;
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
    }
    ~DiskOutput()
    {
        if (hadDriver_)
            setenv("SDL_AUDIODRIVER", oldDriver_.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        std::remove(path_.c_str());
    }

    // The samples written so far (the device must be closed to have them all).
    std::vector<float> Read() const
    {
        std::vector<float> samples;
        if (FILE* file = std::fopen(path_.c_str(), "rb"))
        {
            float chunk[4096];
            size_t n;
            while ((n = std::fread(chunk, sizeof(float), 4096, file)) > 0)
                samples.insert(samples.end(), chunk, chunk + n);
            std::fclose(file);
        }
        return samples;
    }

private:
    std::string path_;
    std::string oldDriver_;
    bool hadDriver_ = false;
};

// One channel of interleaved stereo.
inline std::vector<float> Channel(const std::vector<float>& stereo, int channel)
{
    std::vector<float> out(stereo.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = stereo[2 * i + channel];
    return out;
}

// Index of the first sample whose magnitude exceeds threshold, or the size when there is none.
inline size_t FirstSound(const std::vector<float>& samples, float threshold = 1e-4f)
{
    size_t i = 0;
    while (i < samples.size() && std::fabs(samples[i]) <= threshold)
        ++i;
    return i;
}

// The frequency of a steady tone over [begin, end) from its rising zero crossings, interpolated.
inline double ToneFrequency(const std::vector<float>& samples, size_t begin, size_t end, double rate)
{
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (size_t i = begin + 1; i < end; ++i)
    {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
        {
            double at = (i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) * rate / (last - first);
}

// The smallest RMS level among consecutive windows of the given length in [begin, end): a gap of
// silence, or a dropout, pulls it down.
inline double QuietestWindow(const std::vector<float>& samples, size_t begin, size_t end, size_t window)
{
    double quietest = 1e9;
    for (size_t at = begin; at + window <= end; at += window)
    {
        double sum = 0.0;
        for (size_t i = at; i < at + window; ++i)
            sum += samples[i] * samples[i];
        quietest = std::min(quietest, std::sqrt(sum / window));
    }
    return quietest;
}

// The largest jump between neighbouring samples in [begin, end): a tone that lost or repeated data
// jumps further than the tone itself ever moves in one sample.
inline double LargestStep(const std::vector<float>& samples, size_t begin, size_t end)
{
    double largest = 0.0;
    for (size_t i = begin + 1; i < end; ++i)
        largest = std::max(largest, static_cast<double>(std::fabs(samples[i] - samples[i - 1])));
    return largest;
}
} // namespace soundtest
