// The four audio services behind the resource proxy, registered in the engine's order: an AudioClip request
// is tried as RIFF/WAVE first and then decoded from the Ogg stream of the same descriptor, and sound
// buffers are filled from either kind of clip.
#include "korvan2utils/loaders/AudioClipLoader.h"
#include "korvan2utils/loaders/OggLoader.h"
#include "korvan2utils/loaders/OggStream.h"
#include "korvan2utils/loaders/SoundBufferLoader.h"
#include "korvan2utils/loaders/WavLoader.h"

#include "AudioFixtures.h"
#include "RecordingSoundDevice.h"
#include "compat/dsound/DirectSoundObject.h"
#include "korvan/core/Managed.h"
#include "korvan/sound/DSound8Device.h"
#include "korvan2utils/audio/Clip.h"
#include "korvan2utils/resources/FileOpener.h"
#include "korvan2utils/resources/Resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

using namespace KorvanTest;
using namespace Korvan::Utils::Loaders;

namespace
{

// Every test gets a fresh in-memory file system and proxy, so neither cached objects nor stream
// positions carry over from one test to the next. No sound device is set here: a test that wants a
// sound buffer has to set one before it asks.
class AudioServices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The proxy takes its own reference, so the Release below drops only the one from new. The
        // raw pointer stays usable while the proxy holds the file system, and a test can still add
        // files through it.
        files = new MemoryFileSystem();
        proxy.SetFileSystem(files);
        files->Release();
        // The order matters, because the service added later is asked first. AudioClipLoader goes
        // in before WavLoader, yet the message expected for noise.bin lists WavLoader first.
        // Swapped, a WAV file would be tried as an Ogg stream before WavLoader saw it.
        for (ResourceProxy::Service* service : std::initializer_list<ResourceProxy::Service*>{
                 new FileOpener(), new OggLoader(), new SoundBufferLoader(), new AudioClipLoader(),
                 new WavLoader()})
        {
            proxy.AddService(service);
            service->Release();
        }
        files->files["tone.ogg"] = EncodeOgg(2, 22050, 9000);
        // 400 values of two bytes make 800 bytes. The largest, 399 * 97 = 38703, still fits 16
        // bits, so no two values are equal, and those above 32767 read back as negative samples.
        Bytes pcm;
        for (int i = 0; i < 400; ++i)
            PutU16(pcm, static_cast<unsigned>(i * 97));
        files->files["tone.wav"] = WriteWav(WavFormat(), {Chunk("data", pcm)});
        // One repeated byte, so neither a RIFF header nor an Ogg page can be found in it.
        files->files["noise.bin"] = Bytes(300, 0x42);
    }

    // Returns the text of the exception that the request throws, or an empty string if it
    // succeeds; in that case the Managed gives the object back.
    std::string LoadError(ResourceType type, const char* name)
    {
        try
        {
            Managed<Object> object(proxy.Get(type, String(name)));
        }
        catch (Exception& e)
        {
            return e.GetMessage().GetCString();
        }
        return "";
    }

    ResourceProxy proxy;
    MemoryFileSystem* files;
};

TEST_F(AudioServices, AnOggFileRequestedAsClipIsDecodedWholeIntoFloats)
{
    Resource<Audio::Clip, ResourceTypeAudioClip> clip(&proxy, String("tone.ogg"));
    EXPECT_EQ(2, clip.Get()->GetChannelCount());
    EXPECT_EQ(4, clip.Get()->GetBytesPerSample());
    EXPECT_EQ(22050, clip.Get()->GetSampleRate());
    ASSERT_EQ(9000 * 2 * 4, clip.Get()->GetSize());
    const float* samples = static_cast<const float*>(clip.Get()->GetData());
    for (int c = 0; c < 2; ++c)
    {
        // Vorbis is lossy, so the tone is judged by its root mean square error and not sample by
        // sample. Frames 1000 to 7999 give the 7000 terms of the mean and leave both ends of the
        // tone out.
        double sum = 0;
        for (int i = 1000; i < 8000; ++i)
        {
            // Channels are interleaved: frame 1000 of channel 1 is at index 2001.
            double d = samples[i * 2 + c] - Tone(i, c, 22050);
            sum += d * d;
        }
        EXPECT_LT(std::sqrt(sum / 7000), 0.05) << "channel " << c;
    }
    // The decoded stream stays cached, at its end; a second AudioStream request returns that same stream.
    Resource<Audio::Stream, ResourceTypeAudioStream> stream(&proxy, String("tone.ogg"));
    Resource<Audio::Stream, ResourceTypeAudioStream> again(&proxy, String("tone.ogg"));
    EXPECT_TRUE(stream == again);
    EXPECT_EQ(9000, stream.Get()->GetPositionInSamples());
}

TEST_F(AudioServices, ACachedOggStreamHoldsItsInputButNotTheProxy)
{
    // The count before loading is the baseline. A cached stream that held the proxy would raise
    // it, and the two would keep each other alive.
    const int proxyReferences = proxy.GetReferenceCount();
    // Get is called directly because a Resource holds a reference to the proxy itself, which would
    // disturb the count.
    Audio::Stream* stream =
        static_cast<Audio::Stream*>(proxy.Get(ResourceTypeAudioStream, String("tone.ogg")));
    // Only the cache holds the stream once the caller lets go, and nothing cached holds the proxy, so the
    // proxy's owner can still destroy it and everything it caches.
    EXPECT_EQ(proxyReferences, proxy.GetReferenceCount());
    // ReadSamples counts frames, so 100 stereo frames need 200 floats.
    std::vector<float> frames(2 * 100);
    EXPECT_EQ(100, stream->ReadSamples(frames.data(), 100));
    stream->Release();
    Resource<Audio::Stream, ResourceTypeAudioStream> again(&proxy, String("tone.ogg"));
    // Position 100 proves that the cached stream came back; a newly opened one would stand at 0.
    EXPECT_EQ(100, again.Get()->GetPositionInSamples());
    // The one extra reference belongs to the Resource above.
    EXPECT_EQ(proxyReferences + 1, proxy.GetReferenceCount());
}

TEST_F(AudioServices, AWavFileIsAnsweredByTheWavLoader)
{
    Resource<Audio::Clip, ResourceTypeAudioClip> clip(&proxy, String("tone.wav"));
    // Two bytes per sample tell the loaders apart: the Ogg route would have produced four-byte
    // floats.
    EXPECT_EQ(2, clip.Get()->GetBytesPerSample());
    EXPECT_EQ(800, clip.Get()->GetSize());
}

TEST_F(AudioServices, FailuresNameEveryServiceInTheOrderAsked)
{
    // AudioClipLoader asks the proxy for the AudioStream of the same descriptor, so its line
    // carries that request's whole failure message. The inner and the outer list each end their
    // entry with a newline, hence the two at the end.
    EXPECT_EQ("Descriptor 'noise.bin' could not be converted to an object: \n"
              "WavLoader: Invalid WAV-File! RIFF-header not found\n"
              "AudioClipLoader: Descriptor 'noise.bin' could not be converted to an object: \n"
              "OggLoader: This does not appear to be an Ogg Stream\n\n",
              LoadError(ResourceTypeAudioClip, "noise.bin"));
    // Both refusals left the shared stream at its start.
    Resource<IO::Stream, ResourceTypeInputStream> input(&proxy, String("noise.bin"));
    EXPECT_EQ(0, input.Get()->GetPosition());
    // This has to run before SetSoundDevice below, since the missing device is what makes the
    // request fail.
    EXPECT_EQ("Descriptor 'tone.wav' could not be converted to an object: \n"
              "SoundBufferLoader: ResoruceProxy: No SoundDevice set\n",
              LoadError(ResourceTypeSoundBuffer, "tone.wav"));
    SoundBufferLoader loader;
    RecordingSoundDevice* device = new RecordingSoundDevice();
    proxy.SetSoundDevice(device);
    device->Release();
    // The inner catch checks the text and then rethrows, because EXPECT_THROW has to see the
    // exception itself.
    EXPECT_THROW(
        try { loader.Load(ResourceTypeAudioClip, String("tone.wav"), &proxy); } catch (Exception& e) {
            EXPECT_STREQ("Target type not supported", e.GetMessage().GetCString());
            throw;
        },
        Exception);
}

TEST_F(AudioServices, SoundBuffersHoldAWavClipAsItIs)
{
    RecordingSoundDevice* device = new RecordingSoundDevice();
    proxy.SetSoundDevice(device);
    device->Release();
    Resource<Audio::Clip, ResourceTypeAudioClip> clip(&proxy, String("tone.wav"));
    Resource<Sound::Buffer, ResourceTypeSoundBuffer> buffer(&proxy, String("tone.wav"));
    // The cast relies on the recording device set above being the one that creates the buffer.
    RecordedBuffer* recorded = static_cast<RecordedBuffer*>(buffer.Get());
    EXPECT_EQ(16, recorded->bits);
    EXPECT_EQ(2, recorded->channels);
    EXPECT_EQ(22050, recorded->rate);
    // Equal sizes are asserted first so that memcmp stays inside both blocks.
    ASSERT_EQ(clip.Get()->GetSize(), recorded->bytes);
    EXPECT_EQ(0, std::memcmp(clip.Get()->GetData(), recorded->data.data(), recorded->bytes));
}

// Answers every clip request with a mono float clip of the given samples.
class FloatClipService : public ResourceProxy::Service
{
public:
    // Inside the initialiser the name samples means the parameter, which hides the member.
    explicit FloatClipService(std::vector<float> samples) : samples(std::move(samples)) {}
    Object* Load(ResourceType, String, ResourceProxy*) override
    {
        // The first argument is a size in bytes, four per float. Each call makes a new clip and
        // hands its reference to the caller.
        auto* clip = new Audio::Clip(static_cast<int>(samples.size() * 4), 1, 4, 44100);
        std::memcpy(clip->GetData(), samples.data(), samples.size() * 4);
        return clip;
    }
    void GetSupportedTypes(Array<ResourceType>* types) override { types->Add(ResourceTypeAudioClip); }
    String GetName() override { return String("FloatClipService"); }

private:
    std::vector<float> samples;
};

TEST(SoundBufferLoader, FloatClipsBecomeSixteenBitSamplesClampedAndRounded)
{
    // The expected values follow a scale of 32767 with rounding to the nearest integer: 1e-5 gives
    // 0.33 and becomes 0, 2e-5 gives 0.66 and becomes 1, 0.25 gives 8191.75 and becomes 8192.
    // Input outside -1 to 1 is clamped first, so the lowest result is -32767 and not -32768. NaN
    // compares false with every limit and needs its own row: it has to come out as 0.
    const struct
    {
        float in;
        short out;
    } cases[] = {{0.0f, 0},       {1e-5f, 0},      {2e-5f, 1},      {-2e-5f, -1},
                 {0.5f, 16384},   {-0.5f, -16384}, {0.25f, 8192},   {1.0f, 32767},
                 {-1.0f, -32767}, {1.5f, 32767},   {-7.0f, -32767}, {std::nanf(""), 0}};
    std::vector<float> samples;
    for (const auto& c : cases)
        samples.push_back(c.in);
    ResourceProxy proxy;
    // No file system or FileOpener is needed, since the clip service ignores the descriptor and
    // "floats" names no file.
    for (ResourceProxy::Service* service : std::initializer_list<ResourceProxy::Service*>{
             new FloatClipService(samples), new SoundBufferLoader()})
    {
        proxy.AddService(service);
        service->Release();
    }
    RecordingSoundDevice* device = new RecordingSoundDevice();
    proxy.SetSoundDevice(device);
    device->Release();
    Resource<Sound::Buffer, ResourceTypeSoundBuffer> buffer(&proxy, String("floats"));
    RecordedBuffer* recorded = static_cast<RecordedBuffer*>(buffer.Get());
    EXPECT_EQ(16, recorded->bits);
    EXPECT_EQ(1, recorded->channels);
    EXPECT_EQ(44100, recorded->rate);
    ASSERT_EQ(static_cast<int>(samples.size() * 2), recorded->bytes);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        short out = 0;
        // Copied out byte by byte because the recorded data need not be aligned for a short.
        std::memcpy(&out, recorded->data.data() + 2 * i, 2);
        EXPECT_EQ(cases[i].out, out) << "from " << cases[i].in;
    }
}

// An Ogg clip, louder than full scale in places, made a buffer of the real sound device and played
// through its mixer: what comes out is the clip, clamped, to 16-bit precision.
TEST_F(AudioServices, AnOggClipPlaysAsASoundBufferOfTheDevice)
{
    const int frames = 4410;
    // The peak of 1.4 is what drives the samples beyond full scale, and adding c shifts the second
    // channel by one radian, so swapped channels would not match.
    files->files["loud.ogg"] = EncodeOgg(
        2, 44100, frames, 3, [](int i, int c) { return static_cast<float>(1.4 * std::sin(0.03 * i + c)); });
    auto* directSound = new compat::DirectSoundObject(44100, 441);
    ASSERT_EQ(DS_OK, directSound->SetCooperativeLevel(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000)),
                                                      DSSCL_PRIORITY));
    // The raw directSound pointer is used again below for mixing, while the proxy keeps the device
    // alive.
    Sound::DSound8Device* device = new Sound::DSound8Device(directSound);
    proxy.SetSoundDevice(device);
    device->Release();
    Resource<Audio::Clip, ResourceTypeAudioClip> clip(&proxy, String("loud.ogg"));
    ASSERT_EQ(4, clip.Get()->GetBytesPerSample());
    Resource<Sound::Buffer, ResourceTypeSoundBuffer> buffer(&proxy, String("loud.ogg"));
    EXPECT_EQ(16, buffer.Get()->GetBitsPerSample());
    EXPECT_EQ(2, buffer.Get()->GetChannels());
    buffer.Get()->Play(0);

    // A frame takes 8 bytes, two channels of four. The length is taken from the clip because the
    // decoder may deliver more frames than were encoded, but not fewer.
    const int decoded = clip.Get()->GetSize() / 8;
    ASSERT_GE(decoded, frames);
    // The extra 441 frames reach past the end of the clip, so that the silence after it can be
    // checked.
    std::vector<float> out(2 * static_cast<size_t>(decoded + 441));
    directSound->Mixer().Mix(out.data(), decoded + 441);
    const float* in = static_cast<const float*>(clip.Get()->GetData());
    int clamped = 0;
    for (int i = 0; i < 2 * decoded; ++i)
    {
        // The tolerance of 1/16384 is two steps of a 16-bit sample, which leaves room for rounding
        // on the way in and out.
        const float expected = std::min(1.0f, std::max(-1.0f, in[i]));
        clamped += std::fabs(in[i]) > 1.0f;
        ASSERT_NEAR(expected, out[i], 1.0f / 16384) << "sample " << i;
    }
    // Guards the test itself: without enough samples over full scale the clamping would go
    // unproved. A sine of peak 1.4 exceeds 1 for about half of its samples, some 4300 of 8820,
    // well above the 1102 asked for.
    EXPECT_GT(clamped, frames / 4);
    // A one-shot buffer: silence after its end.
    for (size_t i = 2 * static_cast<size_t>(decoded); i < out.size(); ++i)
        ASSERT_EQ(0.0f, out[i]) << "sample " << i;
}

TEST_F(AudioServices, TheEngineSoundDeviceTakesAWavClip)
{
    // Only the creation of the buffer is tested here, so no cooperative level is set and nothing
    // is played.
    Sound::DSound8Device* device = new Sound::DSound8Device(new compat::DirectSoundObject(44100, 441));
    proxy.SetSoundDevice(device);
    device->Release();
    Resource<Sound::Buffer, ResourceTypeSoundBuffer> buffer(&proxy, String("tone.wav"));
    EXPECT_EQ(2, buffer.Get()->GetChannels());
    EXPECT_EQ(16, buffer.Get()->GetBitsPerSample());
}

// A stream that reports a length and channel count of its choosing and delivers only some frames.
class ScriptedAudioStream : public Audio::Stream
{
public:
    ScriptedAudioStream(int channels, int length, int deliverable)
        : channels(channels), length(length), deliverable(deliverable)
    {
    }
    int GetChannelCount() override { return channels; }
    int GetLengthInSamples() override { return length; }
    int ReadSamples(float* out, int frames) override
    {
        // Hands out at most what is left: with 4 deliverable, a request for 10 frames returns 4
        // and the next one returns 0. The reported length does not change.
        int n = frames < deliverable ? frames : deliverable;
        for (int i = 0; i < n * channels; ++i)
            out[i] = 0.25f;
        deliverable -= n;
        return n;
    }
    int channels, length, deliverable;
};

TEST(AudioClipLoader, UndeliveredFramesStaySilentAndImpossibleLengthsAreRefused)
{
    ScriptedAudioStream shortStream(2, 10, 4);
    // The size follows the reported length, 10 * 2 * 4 = 80 bytes, while only 4 frames arrive.
    // Decoding therefore has to end when the stream runs dry, with samples 0 to 7 filled and the
    // other 12 left at zero.
    Managed<Audio::Clip> clip(AudioClipLoader::DecodeStream(&shortStream));
    ASSERT_EQ(80, clip->GetSize());
    const float* samples = static_cast<const float*>(clip->GetData());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(i < 8 ? 0.25f : 0.0f, samples[i]) << i;

    // In the second row the sample count, 8 * 134217727 = 1073741816, still fits an int; only the
    // factor of four bytes takes it beyond the limit. The last two rows have no channels and a
    // negative length.
    struct Case
    {
        int channels, length;
        const char* message;
    } cases[] = {
        {2, INT_MAX, "Audio stream too long for an audio clip"},
        {8, INT_MAX / 16, "Audio stream too long for an audio clip"},
        {0, 100, "Audio stream has no length that a clip can hold"},
        {2, -131, "Audio stream has no length that a clip can hold"},
    };
    for (const Case& c : cases)
    {
        // The stream has nothing to deliver, so a refusal can come only from the channel count and
        // the length.
        ScriptedAudioStream stream(c.channels, c.length, 0);
        try
        {
            Managed<Audio::Clip> refused(AudioClipLoader::DecodeStream(&stream));
            ADD_FAILURE() << c.channels << " x " << c.length << " accepted";
        }
        catch (Exception& e)
        {
            EXPECT_STREQ(c.message, e.GetMessage().GetCString());
        }
    }
}

} // namespace
