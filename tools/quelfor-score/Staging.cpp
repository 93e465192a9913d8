// Reading the staging and writing the keys of its cameras and probes.
#include "tools/quelfor-score/Staging.h"
#include "tools/LineReader.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <sstream>

namespace QuelforScore
{

namespace
{

using QuelforTools::Quote;
using QuelforTools::Shown;

const double Pi = 3.14159265358979323846;
// Every block starts a beat before the show and ends a beat after its sections, so that it is active (a
// block is not at its exact start) over the whole show.
const int Lead = QticksPerBeat;
// A camera's path is keyed every half beat, straight lines between.
const int PathStep = QticksPerBeat / 2;
// A punch narrows the view over two qticks and widens it back over ten.
const int PunchIn = 2, PunchOut = 10;

struct Knot
{
    int time;
    double left, right;
};

// The value at a time between two knots, on the straight line from the first one's right value to the
// second one's left value.
double Between(const Knot& previous, const Knot& next, int time)
{
    return previous.right +
           (next.left - previous.right) * (time - previous.time) / (next.time - previous.time);
}

// The value of knots in rising time at a time, left or right of it, where next is the first knot at the
// time or after it: straight lines between knots, a jump where a knot's two values differ, the first knot's
// left value before it and the last one's right value after it (0 without knots).
template <class Iterator> double ValueAt(Iterator first, Iterator next, Iterator last, int time, bool left)
{
    if (first == last)
        return 0;
    if (next != last && next->time == time)
        return left ? next->left : next->right;
    if (next == first)
        return next->left;
    if (next == last)
        return std::prev(last)->right;
    return Between(*std::prev(next), *next, time);
}

// How far a knot that Curve::Simplify leaves out may lie from the line it leaves: a millionth of the line's
// value, or of 1.
const double SimplifyTolerance = 1e-6;

// The slopes of the lines from a knot that pass every knot after it within what Curve::Simplify allows,
// as far as those knots have come: a line of a slope well inside them passes every one, a line of a slope
// well outside misses one, and only a line near their edges needs each knot tested again. The margins, a
// part in 10^13 of the values, are some thirty times the rounding of the test and of these bounds together,
// and far narrower than what the test allows.
class Corridor
{
public:
    explicit Corridor(const Knot& from) : fromTime(from.time), fromValue(from.right), lastTime(from.time) {}

    void Pass(const Knot& knot)
    {
        // Knots out of rising time, which the test takes in its own way, and jumps, which no line passes.
        if (knot.time <= lastTime)
            unsure = true;
        lastTime = knot.time;
        if (knot.left != knot.right)
            jump = true;
        if (unsure || jump)
            return;
        double low, high;
        Allowed(knot.left, low, high);
        const double margin = 1e-13 * (std::fabs(fromValue) + std::fabs(knot.left) + 1);
        const double span = knot.time - fromTime;
        innerLow = std::max(innerLow, (low + margin - fromValue) / span);
        innerHigh = std::min(innerHigh, (high - margin - fromValue) / span);
        outerLow = std::max(outerLow, (low - margin - fromValue) / span);
        outerHigh = std::min(outerHigh, (high + margin - fromValue) / span);
    }

    enum Verdict
    {
        Passes,
        Misses,
        Unsure
    };

    // Whether the line to the knot's left value passes every knot so far.
    Verdict Line(const Knot& to) const
    {
        if (unsure || to.time <= lastTime)
            return Unsure;
        if (jump)
            return Misses;
        const double slope = (to.left - fromValue) / (to.time - fromTime);
        if (slope >= innerLow && slope <= innerHigh)
            return Passes;
        if (slope < outerLow || slope > outerHigh)
            return Misses;
        return Unsure;
    }

private:
    // The values of a line at a knot of a value that lie within a millionth of the line's size, or of 1,
    // from it.
    static void Allowed(double value, double& low, double& high)
    {
        const double e = SimplifyTolerance, v = std::fabs(value);
        double below = v <= 1 + e ? v - e : v / (1 + e);
        double above = v > 1 - e ? v / (1 - e) : v + e;
        if (value < 0)
        {
            std::swap(below, above);
            below = -below;
            above = -above;
        }
        low = below;
        high = above;
    }

    int fromTime;
    double fromValue;
    int lastTime;
    bool unsure = false, jump = false;
    double innerLow = -INFINITY, innerHigh = INFINITY, outerLow = -INFINITY, outerHigh = INFINITY;
};

// A value over the show: straight lines between knots, a jump where a knot's two values differ, the first
// knot's left value before it and the last one's right value after it (0 without knots).
class Curve
{
public:
    // Knots come in rising time.
    void Add(int time, double left, double right) { knots.push_back({time, left, right}); }

    // The sum at every knot of either, both walked once in time.
    Curve operator+(const Curve& other) const
    {
        Curve sum;
        sum.knots.reserve(knots.size() + other.knots.size());
        auto mine = knots.begin(), theirs = other.knots.begin();
        while (mine != knots.end() || theirs != other.knots.end())
        {
            const int t = theirs == other.knots.end() || (mine != knots.end() && mine->time < theirs->time)
                              ? mine->time
                              : theirs->time;
            sum.Add(t, At(mine, t, true) + other.At(theirs, t, true),
                    At(mine, t, false) + other.At(theirs, t, false));
            if (mine != knots.end() && mine->time == t)
                ++mine;
            if (theirs != other.knots.end() && theirs->time == t)
                ++theirs;
        }
        return sum;
    }

    // Leaves out the knots that the straight line between their neighbours passes through anyway: a knot
    // goes where every knot from the last one kept up to it, none of them a jump, lies on the line from the
    // kept one's right value to the next knot's left value. A corridor of the slopes that pass the knots
    // so far decides that at once for most knots, where testing each knot again for each line cost the
    // square of a long straight stretch.
    void Simplify()
    {
        if (knots.size() < 3)
            return;
        std::vector<Knot> kept = {knots.front()};
        kept.reserve(knots.size());
        Corridor corridor(kept.back());
        for (size_t i = 1; i + 1 < knots.size(); ++i)
        {
            corridor.Pass(knots[i]);
            const Corridor::Verdict verdict = corridor.Line(knots[i + 1]);
            const bool onLine =
                verdict == Corridor::Unsure ? OnLine(kept.back(), i) : verdict == Corridor::Passes;
            if (!onLine)
            {
                kept.push_back(knots[i]);
                corridor = Corridor(kept.back());
            }
        }
        kept.push_back(knots.back());
        knots = kept;
    }

    const std::vector<Knot>& Knots() const { return knots; }
    std::vector<Knot>& Knots() { return knots; }

private:
    // Whether the knots after from up to knot i lie on the line from from's right value to the left value
    // of knot i + 1, each tested.
    bool OnLine(const Knot& from, size_t i) const
    {
        const Knot& to = knots[i + 1];
        for (size_t j = i; j > 0 && knots[j].time > from.time; --j)
        {
            const Knot& k = knots[j];
            const double line =
                from.right + (to.left - from.right) * (k.time - from.time) / (to.time - from.time);
            if (!(k.left == k.right &&
                  std::fabs(line - k.left) <= SimplifyTolerance * std::max(1.0, std::fabs(line))))
                return false;
        }
        return true;
    }

    // The value at a time, next the first knot at it or after it.
    double At(std::vector<Knot>::const_iterator next, int time, bool left) const
    {
        return ValueAt(knots.begin(), next, knots.end(), time, left);
    }

    std::vector<Knot> knots;
};

// Values added over stretches of knots, told at each knot: a tree of stretches, each value kept once on
// the fewest that make up its own. A knot's sum holds only the values over it, where a running sum that
// adds a value at its stretch's start and takes it off at its end would carry the rounding of every value
// before.
class LevelStretches
{
public:
    explicit LevelStretches(size_t knots) : size(knots), values(2 * knots, 0.0) {}

    // Adds the value at the knots from first to before last.
    void Add(size_t first, size_t last, double value)
    {
        for (first += size, last += size; first < last; first /= 2, last /= 2)
        {
            if (first % 2 == 1)
                values[first++] += value;
            if (last % 2 == 1)
                values[--last] += value;
        }
    }

    // The sum of the values added at a knot.
    double At(size_t knot) const
    {
        double sum = 0;
        for (knot += size; knot > 0; knot /= 2)
            sum += values[knot];
        return sum;
    }

private:
    size_t size;
    std::vector<double> values;
};

// A sum of curves that are each 0 outside their knots (a ramp, a hold, a pulse, a punch), made once all of
// them are in: a knot at every time where one of them has one, valued at each side as the sum of what each
// curve gives there. A curve's own knots and its line at the knots inside its sloping stretches are added
// where they lie; a level stretch (a hold) adds its value once over the knots inside it, through a tree of
// stretches. Each curve costs its own knots, the knots its sloping stretches cover and a logarithm of the
// sum's knots: added to every knot they covered, holds whose starts fall, each covering the starts of those
// before it, cost the square of their number.
class CurveSum
{
public:
    // A curve of knots in rising time whose first left value and last right value are 0.
    void Add(const Curve& curve)
    {
        if (curve.Knots().empty())
            return;
        knots.insert(knots.end(), curve.Knots().begin(), curve.Knots().end());
        ends.push_back(knots.size());
    }

    Curve Total() const
    {
        std::vector<int> times;
        times.reserve(knots.size());
        for (const Knot& k : knots)
            times.push_back(k.time);
        std::sort(times.begin(), times.end());
        times.erase(std::unique(times.begin(), times.end()), times.end());
        std::vector<double> left(times.size(), 0.0), right(times.size(), 0.0);
        LevelStretches level(times.size());
        size_t first = 0;
        for (const size_t end : ends)
        {
            size_t previous = 0;
            for (size_t i = first; i < end; ++i)
            {
                const Knot& knot = knots[i];
                const size_t at =
                    std::lower_bound(times.begin() + previous, times.end(), knot.time) - times.begin();
                left[at] += knot.left;
                right[at] += knot.right;
                if (i > first && at > previous + 1)
                {
                    const Knot& from = knots[i - 1];
                    if (from.right == knot.left)
                    {
                        if (from.right != 0)
                            level.Add(previous + 1, at, from.right);
                    }
                    else
                        for (size_t inside = previous + 1; inside < at; ++inside)
                        {
                            const double value = Between(from, knot, times[inside]);
                            left[inside] += value;
                            right[inside] += value;
                        }
                }
                previous = at;
            }
            first = end;
        }
        Curve total;
        total.Knots().reserve(times.size());
        for (size_t i = 0; i < times.size(); ++i)
        {
            const double held = level.At(i);
            total.Add(times[i], left[i] + held, right[i] + held);
        }
        return total;
    }

private:
    // The knots of every curve one after another, and where each curve's knots end.
    std::vector<Knot> knots;
    std::vector<size_t> ends;
};

struct Vec
{
    double x, y, z;
};

Vec Lerp(Vec a, Vec b, double u)
{
    return {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u};
}

double Lerp(double a, double b, double u)
{
    return a + (b - a) * u;
}

enum Ease
{
    EaseNone,
    EaseIn,
    EaseOut,
    EaseBoth
};

// A camera's view at one moment, in the order of its tracks.
struct Pose
{
    double values[7]; // position x, y, z, turn, roll, pitch, fov
};
const char* const TrackSuffixes[7] = {".Position.x", ".Position.y", ".Position.z", ".Turn",
                                      ".Roll",       ".Pitch",      ".Fov"};
const int Turn = 3, Roll = 4, Pitch = 5, Fov = 6;

struct Shot
{
    int line = 0, from = 0, to = 0;
    bool orbit = false, placed = false, aimed = false, framed = false;
    Vec start{0, 0, 0}, end{0, 0, 0};
    double centreX = 0, centreY = 0, radius[2] = {0, 0}, angle[2] = {0, 0}, height[2] = {0, 0};
    Vec look[2] = {{0, 0, 0}, {0, 0, 0}};
    double fov[2] = {0, 0}, roll[2] = {0, 0};
    Vec sway{0, 0, 0};
    int swayLength = 0;
    double rock = 0;
    int rockLength = 0;
    double punch = 0;
    int punchEvery = 0;
    Ease ease = EaseNone;
};

struct Camera
{
    std::string name;
    std::vector<Shot> shots;
};

struct Contribution
{
    enum Kind
    {
        Ramp,
        Pulse,
        CutFlash,
        BorderFlash
    } kind;
    int line, from, to, every, decay;
    double first, last;
};

struct ProbeGroup
{
    std::string name;
    std::vector<std::string> probes;
    int line;
};

enum class Spelling
{
    NotANumber,
    NotFinite,
    OutOfRange,
    Number
};

// How a word stands for a number. The timeline takes the numbers of a float, in C++'s own decimal spelling
// (no '+', no hexadecimal), and finite; so does the staging, so that a value the timeline would refuse is
// refused on the staging's line. The value itself is read as a double.
Spelling Spelled(const std::string& word, double& value)
{
    const char* first = word.data();
    const char* last = first + word.size();
    const std::from_chars_result read = std::from_chars(first, last, value);
    if (read.ptr != last || (read.ec != std::errc() && read.ec != std::errc::result_out_of_range))
        return Spelling::NotANumber;
    if (read.ec == std::errc() && !std::isfinite(value))
        return Spelling::NotFinite;
    float single;
    if (read.ec != std::errc() || std::from_chars(first, last, single).ec != std::errc())
        return Spelling::OutOfRange;
    return Spelling::Number;
}

// A time as the staging writes it.
std::string TimeText(int qticks)
{
    std::string text = std::to_string(qticks / QticksPerBar);
    const int beat = qticks % QticksPerBar / QticksPerBeat, qtick = qticks % QticksPerBeat;
    if (beat != 0 || qtick != 0)
        text += ":" + std::to_string(beat);
    if (qtick != 0)
        text += ":" + std::to_string(qtick);
    return text;
}

class Reader
{
public:
    explicit Reader(const std::vector<Section>& sections) : sections(sections) {}

    // A line without its end and its comment; the line reader has refused a NUL byte in it.
    void Line(int number, const std::string& statement)
    {
        line = number;
        words.clear();
        at = 0;
        // Words are split at white space, as a stream reads them.
        const char* const space = " \t\n\v\f\r";
        for (size_t first = statement.find_first_not_of(space); first != std::string::npos;)
        {
            const size_t last = statement.find_first_of(space, first);
            words.push_back(statement.substr(first, last == std::string::npos ? last : last - first));
            first = last == std::string::npos ? last : statement.find_first_not_of(space, last);
        }
        if (words.empty())
            return;
        const std::string kind = Next();
        if (kind == "camera")
            CameraStatement();
        else if (kind == "shot")
            ShotStatement();
        else if (kind == "probes")
            ProbesStatement();
        else if (kind == "hold" || kind == "ramp" || kind == "pulse" || kind == "flash")
            ContributionStatement(kind);
        else
            Fail("unknown statement " + Quote(kind));
        if (at < words.size())
            Fail(Quote(words[at]) + " is more than the statement takes");
    }

    std::string Timeline()
    {
        std::ostringstream out;
        out << "# Made by quelfor-timeline from the staging.\n";
        for (Camera& camera : cameras)
            WriteCamera(camera, out);
        for (const ProbeGroup& group : groups)
            WriteGroup(group, out);
        return out.str();
    }

    // Each camera's tracks are defined on its line, each probe on its group's.
    StagingNames Names() const
    {
        StagingNames names;
        for (const Camera& camera : cameras)
            for (const char* suffix : TrackSuffixes)
                names.tracks.emplace(camera.name + suffix, groupLines.at(camera.name));
        for (const ProbeGroup& group : groups)
            for (const std::string& probe : group.probes)
                names.tracks.emplace(probe, group.line);
        names.groups = groupLines;
        return names;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const { FailAt(line, what); }

    [[noreturn]] static void FailAt(int number, const std::string& what)
    {
        throw StagingError("line " + std::to_string(number) + ": " + what);
    }

    std::string Next()
    {
        if (at >= words.size())
            Fail("the statement ends too soon");
        return words[at++];
    }

    bool NextIsNumber() const
    {
        double value;
        return at < words.size() && Spelled(words[at], value) != Spelling::NotANumber;
    }

    double NumberWord()
    {
        if (at >= words.size())
            Fail("a number is missing");
        const std::string& word = words[at++];
        double value = 0;
        switch (Spelled(word, value))
        {
        case Spelling::NotANumber:
            Fail(Quote(word) + " is not a number");
        case Spelling::NotFinite:
            Fail(Quote(word) + " is not a finite number");
        case Spelling::OutOfRange:
            Fail(Quote(word) + " is out of a float's range");
        case Spelling::Number:
            break;
        }
        return value;
    }

    Vec Point() { return {NumberWord(), NumberWord(), NumberWord()}; }

    // A value, and a second one it moves to when given.
    void Pair(double values[2])
    {
        values[0] = values[1] = NumberWord();
        if (NextIsNumber())
            values[1] = NumberWord();
    }

    // BAR[:BEAT[:QTICK]] in qticks, or "end" where a time may be.
    int Time(bool length = false)
    {
        const std::string word = Next();
        if (word == "end" && !length)
            return ShowQticks;
        int64_t parts[3] = {0, 0, 0};
        int count = 0;
        size_t from = 0;
        const std::string what = Quote(word) + " is not a " + (length ? "length" : "time");
        for (;;)
        {
            const size_t colon = word.find(':', from);
            const std::string part = word.substr(from, colon == std::string::npos ? colon : colon - from);
            if (count == 3 || part.empty() || part.find_first_not_of("0123456789") != std::string::npos)
                Fail(what + " (BAR[:BEAT[:QTICK]])");
            // Every digit is read; a number past the last bar a timeline holds stays just past it.
            int64_t value = 0;
            for (const char digit : part)
                value = std::min<int64_t>(value * 10 + (digit - '0'), int64_t(LastBar) + 1);
            parts[count++] = value;
            if (colon == std::string::npos)
                break;
            from = colon + 1;
        }
        if (parts[1] >= BeatsPerBar)
            Fail(what + ": a bar has beats 0 to " + std::to_string(BeatsPerBar - 1));
        if (parts[2] >= QticksPerBeat)
            Fail(what + ": a beat has qticks 0 to " + std::to_string(QticksPerBeat - 1));
        if (parts[0] > LastBar)
        {
            if (length)
                Fail(what + ": a timeline holds " + std::to_string(LastBar) + " bars at most");
            Fail("the time " + word + " lies past the sections");
        }
        // At most the last qtick of an int.
        return static_cast<int>(parts[0] * QticksPerBar + parts[1] * QticksPerBeat + parts[2]);
    }

    int Length()
    {
        const int length = Time(true);
        if (length <= 0)
            Fail("a length must be more than 0");
        return length;
    }

    void CameraStatement()
    {
        const std::string name = Next();
        for (const Camera& camera : cameras)
            if (camera.name == name)
                Fail("the camera " + Shown(name) + " has its shots already");
        NewGroup(name);
        // A probes group written before the camera keys one of its tracks: refused on the group's own line.
        for (const char* suffix : TrackSuffixes)
        {
            const auto taken = groupOf.find(name + suffix);
            if (taken != groupOf.end())
                FailAt(groupLines.at(taken->second), Shown(taken->first) + " is driven by the camera " +
                                                         Shown(name) + " (line " + std::to_string(line) + ")");
        }
        cameras.push_back({name, {}});
    }

    // The timeline writes a probe from one group only: two groups both keying it would each set it, and the
    // show would read 0 for it throughout.
    void DrivenAlready(const std::string& probe) const
    {
        if (probe == "Part")
            Fail(probe + " is the part key, which the sections drive");
        if (probe == "EffectTime")
            Fail(probe + " is the parts' clock, which the sections drive");
        for (const Camera& camera : cameras)
            for (const char* suffix : TrackSuffixes)
                if (probe == camera.name + suffix)
                    Fail(Shown(probe) + " is driven by the camera " + Shown(camera.name) + " (line " +
                         std::to_string(groupLines.at(camera.name)) + ")");
    }

    // A camera's group is named after it, a probes group as it says; the timeline has one group of a name.
    void NewGroup(const std::string& name)
    {
        for (const char* taken : PartGroups)
            if (name == taken)
                Fail("the group " + Shown(name) + " is made from the table of sections");
        const auto made = groupLines.emplace(name, line);
        if (!made.second)
            Fail("the group " + Shown(name) + " is defined already, on line " +
                 std::to_string(made.first->second));
    }

    void ShotStatement()
    {
        if (cameras.empty())
            Fail("a shot before any camera");
        Shot shot;
        shot.line = line;
        shot.from = Time();
        shot.to = Time();
        while (at < words.size())
        {
            const std::string clause = Next();
            if (clause == "from")
            {
                shot.placed = true;
                shot.orbit = false;
                shot.start = shot.end = Point();
                if (at < words.size() && words[at] == "to")
                {
                    ++at;
                    shot.end = Point();
                }
            }
            else if (clause == "around")
            {
                shot.placed = shot.orbit = true;
                shot.centreX = NumberWord();
                shot.centreY = NumberWord();
                for (const char* part : {"radius", "angle", "height"})
                    if (Next() != part)
                        Fail(std::string("around X Y needs radius, angle and height, in that order"));
                    else if (part[0] == 'r')
                        Pair(shot.radius);
                    else if (part[0] == 'a')
                        Pair(shot.angle);
                    else
                        Pair(shot.height);
            }
            else if (clause == "look")
            {
                shot.aimed = true;
                shot.look[0] = shot.look[1] = Point();
                if (at < words.size() && words[at] == "to")
                {
                    ++at;
                    shot.look[1] = Point();
                }
            }
            else if (clause == "fov")
            {
                shot.framed = true;
                Pair(shot.fov);
            }
            else if (clause == "roll")
                Pair(shot.roll);
            else if (clause == "sway")
            {
                shot.sway = Point();
                shot.swayLength = Length();
            }
            else if (clause == "rock")
            {
                shot.rock = NumberWord();
                shot.rockLength = Length();
            }
            else if (clause == "punch")
            {
                shot.punch = NumberWord();
                shot.punchEvery = Length();
                if (shot.punchEvery < PunchIn + PunchOut)
                    Fail("punches come at most every " + std::to_string(PunchIn + PunchOut) + " qticks");
            }
            else if (clause == "ease")
            {
                const std::string how = Next();
                const char* names[] = {"none", "in", "out", "both"};
                const auto found = std::find(std::begin(names), std::end(names), how);
                if (found == std::end(names))
                    Fail("ease is none, in, out or both, not " + Quote(how));
                shot.ease = static_cast<Ease>(found - std::begin(names));
            }
            else
                Fail("unknown clause " + Quote(clause));
        }
        if (!shot.placed || !shot.aimed || !shot.framed)
            Fail("a shot needs a position (from or around), a look and a fov");
        if (shot.fov[0] <= 0 || shot.fov[1] <= 0 || shot.fov[0] - shot.punch <= 0 ||
            shot.fov[1] - shot.punch <= 0)
            Fail("the field of view must stay above 0");
        if (shot.to <= shot.from)
            Fail("the shot ends at " + TimeText(shot.to) + ", not after its start at " + TimeText(shot.from));
        Camera& camera = cameras.back();
        if (!camera.shots.empty() && camera.shots.back().to != shot.from)
            Fail("the shot starts at " + TimeText(shot.from) + ", where the one before ends at " +
                 TimeText(camera.shots.back().to));
        const Section& section = SectionAt(shot.from);
        if (shot.to > section.EndBar() * QticksPerBar)
            Fail("the shot runs past the end of its section at bar " + std::to_string(section.EndBar()));
        // Every view of the shot must be one the camera can take.
        for (int t = shot.from; t <= shot.to; ++t)
            View(shot, t);
        camera.shots.push_back(shot);
    }

    // The sections follow each other from bar 0 without gaps: the one at a qtick is the last that starts
    // at it or before it.
    const Section& SectionAt(int qtick) const
    {
        const auto after = std::upper_bound(sections.begin(), sections.end(), qtick,
                                            [](int t, const Section& s) { return t < s.bar * QticksPerBar; });
        if (after == sections.begin() || qtick >= after[-1].EndBar() * QticksPerBar)
            FailAt(line, "the time " + TimeText(qtick) + " lies past the sections");
        return after[-1];
    }

    void ProbesStatement()
    {
        ProbeGroup group{Next(), {}, line};
        NewGroup(group.name);
        while (at < words.size())
        {
            const std::string probe = Next();
            if (groupOf.count(probe))
                Fail("the probe " + Shown(probe) + " is in a group already");
            // Its node would have no full name of its own: the sync data would link another probe.
            if (probe.back() == '.')
                Fail("the probe " + Shown(probe) + " ends in an empty part, which names no probe");
            DrivenAlready(probe);
            groupOf[probe] = group.name;
            group.probes.push_back(probe);
        }
        if (group.probes.empty())
            Fail("a group of no probes");
        groups.push_back(group);
    }

    void ContributionStatement(const std::string& kind)
    {
        const std::string probe = Next();
        if (!groupOf.count(probe))
            Fail("the probe " + Shown(probe) + " is in no probes group");
        Contribution c{Contribution::Ramp, line, 0, 0, 0, 0, 0, 0};
        if (kind == "flash")
        {
            const std::string where = Next();
            if (where != "cuts" && where != "borders")
                Fail("a flash comes at cuts or borders, not " + Quote(where));
            c.kind = where == "cuts" ? Contribution::CutFlash : Contribution::BorderFlash;
            c.first = NumberWord();
            c.decay = Length();
            c.to = ShowQticks;
            if (at < words.size())
            {
                c.from = Time();
                c.to = Time();
                InsideTheSections(kind, c);
            }
        }
        else
        {
            c.from = Time();
            c.to = Time();
            if (c.to <= c.from)
                Fail("the stretch ends at " + TimeText(c.to) + ", not after its start at " +
                     TimeText(c.from));
            InsideTheSections(kind, c);
            if (kind == "pulse")
            {
                c.kind = Contribution::Pulse;
                c.every = Length();
                c.first = NumberWord();
                c.decay = Length();
                if (c.decay > c.every)
                    Fail("a pulse must have died down before the next one");
            }
            else
            {
                c.first = c.last = NumberWord();
                if (kind == "ramp")
                    c.last = NumberWord();
            }
        }
        contributions[probe].push_back(c);
    }

    // A stretch past the sections would key what the show never plays.
    void InsideTheSections(const std::string& kind, const Contribution& c) const
    {
        SectionAt(c.from);
        if (c.to > SectionsEnd())
            Fail("the " + kind + " runs past the end of the sections at bar " +
                 std::to_string(sections.back().EndBar()));
    }

    int SectionsEnd() const { return sections.back().EndBar() * QticksPerBar; }

    // The camera's view of a shot at a qtick.
    Pose View(const Shot& shot, int t) const
    {
        double u = static_cast<double>(t - shot.from) / (shot.to - shot.from);
        if (shot.ease == EaseIn)
            u = u * u;
        else if (shot.ease == EaseOut)
            u = 1 - (1 - u) * (1 - u);
        else if (shot.ease == EaseBoth)
            u = u * u * (3 - 2 * u);
        Vec p;
        if (shot.orbit)
        {
            const double r = Lerp(shot.radius[0], shot.radius[1], u);
            const double a = Lerp(shot.angle[0], shot.angle[1], u) * Pi / 180;
            p = {shot.centreX + r * std::cos(a), shot.centreY + r * std::sin(a),
                 Lerp(shot.height[0], shot.height[1], u)};
        }
        else
            p = Lerp(shot.start, shot.end, u);
        if (shot.swayLength > 0)
        {
            const double s = std::sin(2 * Pi * (t - shot.from) / shot.swayLength);
            p = {p.x + shot.sway.x * s, p.y + shot.sway.y * s, p.z + shot.sway.z * s};
        }
        const Vec look = Lerp(shot.look[0], shot.look[1], u);
        Vec d = {look.x - p.x, look.y - p.y, look.z - p.z};
        const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (length < 1e-3)
            FailAt(shot.line, "at " + TimeText(t) + " the camera looks at its own position");
        d = {d.x / length, d.y / length, d.z / length};
        if (std::fabs(d.z) > 0.999)
            FailAt(shot.line, "at " + TimeText(t) + " the camera looks straight up or down");
        Pose pose;
        pose.values[0] = p.x;
        pose.values[1] = p.y;
        pose.values[2] = p.z;
        // With every angle 0 the camera looks along +x; a turn swings it towards -y, a pitch raises it.
        pose.values[Turn] = std::atan2(-d.y, d.x) * 180 / Pi;
        pose.values[Pitch] = std::asin(d.z) * 180 / Pi;
        pose.values[Roll] = Lerp(shot.roll[0], shot.roll[1], u);
        if (shot.rockLength > 0)
            pose.values[Roll] += shot.rock * std::sin(2 * Pi * (t - shot.from) / shot.rockLength);
        pose.values[Fov] = Lerp(shot.fov[0], shot.fov[1], u);
        return pose;
    }

    // The views of a shot at its keys, each angle moving the short way round from the one before and all of
    // them from 0 up: the camera reads an angle below 0 as twice itself.
    std::vector<std::pair<int, Pose>> Views(const Shot& shot) const
    {
        std::vector<std::pair<int, Pose>> views;
        for (int t = shot.from; t < shot.to; t += PathStep)
            views.push_back({t, View(shot, t)});
        views.push_back({shot.to, View(shot, shot.to)});
        for (int a : {Turn, Roll, Pitch})
        {
            double lowest = views[0].second.values[a];
            for (size_t i = 1; i < views.size(); ++i)
            {
                double& v = views[i].second.values[a];
                const double before = views[i - 1].second.values[a];
                v = before + std::remainder(v - before, 360.0);
                lowest = std::min(lowest, v);
            }
            const double shift = lowest < 0 ? 360.0 * std::ceil(-lowest / 360.0) : 0.0;
            for (auto& view : views)
                view.second.values[a] += shift;
        }
        return views;
    }

    void WriteCamera(const Camera& camera, std::ostringstream& out) const
    {
        Curve tracks[7];
        CurveSum punches;
        Pose ending{};
        for (size_t s = 0; s < camera.shots.size(); ++s)
        {
            const Shot& shot = camera.shots[s];
            const auto views = Views(shot);
            // The shot's first key arrives with the last view of the shot before, which its qtick still
            // shows.
            const bool cut = s > 0;
            const Pose before = cut ? ending : views.front().second;
            ending = views.back().second;
            const bool last = s + 1 == camera.shots.size();
            for (size_t i = 0; i < views.size(); ++i)
            {
                if (i + 1 == views.size() && !last)
                    break;
                for (int k = 0; k < 7; ++k)
                    tracks[k].Add(views[i].first, i == 0 ? before.values[k] : views[i].second.values[k],
                                  views[i].second.values[k]);
            }
            if (shot.punch != 0)
                for (int64_t t = shot.from; t + PunchIn + PunchOut <= shot.to; t += shot.punchEvery)
                {
                    Curve punch;
                    const int at = static_cast<int>(t);
                    punch.Add(at, 0, 0);
                    punch.Add(at + PunchIn, -shot.punch, -shot.punch);
                    punch.Add(at + PunchIn + PunchOut, 0, 0);
                    punches.Add(punch);
                }
        }
        tracks[Fov] = tracks[Fov] + punches.Total();
        std::vector<std::string> names;
        for (const char* suffix : TrackSuffixes)
            names.push_back(camera.name + suffix);
        // A value comes from the shot at its time; at a cut the left one from the shot that ends there.
        const std::vector<Shot>& shots = camera.shots;
        const auto lineOf = [&shots](size_t, int time, bool left)
        {
            size_t s = std::upper_bound(shots.begin(), shots.end(), time,
                                        [](int t, const Shot& shot) { return t < shot.from; }) -
                       shots.begin();
            s = s == 0 ? 0 : s - 1;
            if (left && s > 0 && shots[s].from == time)
                --s;
            return shots[s].line;
        };
        WriteBlock(camera.name, camera.name + " shots", names, tracks, lineOf, out);
    }

    void WriteGroup(const ProbeGroup& group, std::ostringstream& out) const
    {
        std::vector<Curve> curves;
        for (const std::string& probe : group.probes)
        {
            CurveSum sum;
            const auto found = contributions.find(probe);
            if (found != contributions.end())
                for (const Contribution& c : found->second)
                    sum.Add(Contributed(c));
            curves.push_back(sum.Total());
        }
        // A sum comes from the last statement, in the staging's order, whose stretch it lies in.
        const auto lineOf = [this, &group](size_t probe, int time, bool)
        {
            int from = group.line;
            const auto found = contributions.find(group.probes[probe]);
            if (found != contributions.end())
                for (const Contribution& c : found->second)
                    if (time >= c.from && static_cast<int64_t>(time) <= static_cast<int64_t>(c.to) + c.decay)
                        from = c.line;
            return from;
        };
        WriteBlock(group.name, group.name, group.probes, curves.data(), lineOf, out);
    }

    Curve Contributed(const Contribution& c) const
    {
        std::vector<int> starts;
        if (c.kind == Contribution::Ramp)
        {
            Curve curve;
            curve.Add(c.from, 0, c.first);
            curve.Add(c.to, c.last, 0);
            return curve;
        }
        if (c.kind == Contribution::Pulse)
            for (int64_t t = c.from; t < c.to; t += c.every)
                starts.push_back(static_cast<int>(t));
        else if (c.kind == Contribution::BorderFlash)
            for (size_t s = 1; s < sections.size(); ++s)
                starts.push_back(sections[s].bar * QticksPerBar);
        else if (!cameras.empty())
            for (size_t s = 1; s < cameras.front().shots.size(); ++s)
            {
                const int t = cameras.front().shots[s].from;
                if (&SectionAt(t) == &SectionAt(t - 1))
                    starts.push_back(t);
            }
        starts.erase(
            std::remove_if(starts.begin(), starts.end(), [&c](int t) { return t < c.from || t >= c.to; }),
            starts.end());
        CurveSum curve;
        for (int t : starts)
        {
            // Its keys are ints from the block's start a beat before the show.
            if (int64_t(t) + c.decay > INT_MAX - Lead)
                FailAt(c.line, std::string("the ") + (c.kind == Contribution::Pulse ? "pulse" : "flash") +
                                   " at " + TimeText(t) + " dies down past the last qtick a timeline keys");
            Curve pulse;
            pulse.Add(t, 0, c.first);
            pulse.Add(t + c.decay, 0, 0);
            curve.Add(pulse);
        }
        if (starts.empty())
            FailAt(c.line, "the flash finds nothing to flash at");
        return curve.Total();
    }

    // One block over the whole show keying each track with its curve. A value past a float's range, which
    // the timeline refuses, is refused on the line that lineOf(track, time, left) names for it.
    template <class LineOf>
    void WriteBlock(const std::string& group, const std::string& blockName,
                    const std::vector<std::string>& names, Curve* curves, const LineOf& lineOf,
                    std::ostringstream& out) const
    {
        const int end = SectionsEnd();
        out << "group " << group;
        for (const std::string& name : names)
            out << " " << name;
        out << "\nblock " << group << " " << -Lead << " " << end + 2 * Lead << " " << blockName << "\n";
        for (size_t k = 0; k < names.size(); ++k)
        {
            Curve& curve = curves[k];
            curve.Simplify();
            std::vector<Knot>& knots = curve.Knots();
            // The show starts on its first qtick: a jump there would show the value before it for a frame.
            if (!knots.empty() && knots.front().time <= 0)
                knots.front().left = knots.front().right;
            for (const Knot& knot : knots)
                for (const bool left : {true, false})
                {
                    const double value = left ? knot.left : knot.right;
                    if (!FitsAFloat(value))
                    {
                        // The shortest text that reads back as the value: rounded to a few digits it
                        // could read as one within the range.
                        char text[32];
                        const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
                        FailAt(lineOf(k, knot.time, left),
                               Shown(names[k]) + " comes to " + std::string(text, written.ptr) + " at " +
                                   TimeText(knot.time) + ", past a float's range");
                    }
                }
            const double before = knots.empty() ? 0.0 : knots.front().left;
            out << "key " << names[k] << " 0 linear " << ValueText(before) << "\n";
            for (const Knot& knot : knots)
            {
                if (knot.time + Lead <= 0)
                    continue;
                const std::string left = ValueText(knot.left), right = ValueText(knot.right);
                out << "key " << names[k] << " " << knot.time + Lead << " linear " << left;
                if (right != left)
                    out << " " << right;
                out << "\n";
            }
        }
    }

    const std::vector<Section>& sections;
    std::vector<Camera> cameras;
    std::vector<ProbeGroup> groups;
    std::map<std::string, std::string> groupOf;
    std::map<std::string, int> groupLines;
    std::map<std::string, std::vector<Contribution>> contributions;
    int line = 0;
    std::vector<std::string> words;
    size_t at = 0;
};

} // namespace

// The staging's statements fed by the tools' line reader.
class StagingReader::Lines
{
public:
    explicit Lines(const std::vector<Section>& sections)
        : staging(sections), reader([this](int64_t number, const std::string& line)
                                    { staging.Line(static_cast<int>(number), line); })
    {
    }

    Reader staging;
    QuelforTools::LineReader<StagingError> reader;
};

StagingReader::StagingReader(const std::vector<Section>& sections) : lines(new Lines(sections)) {}

StagingReader::~StagingReader() = default;

void StagingReader::Read(const char* bytes, size_t size)
{
    lines->reader.Read(bytes, size);
}

std::string StagingReader::Finish()
{
    lines->reader.Finish();
    return lines->staging.Timeline();
}

StagingNames StagingReader::Names() const
{
    return lines->staging.Names();
}

std::string StagingTimeline(const std::vector<Section>& sections, const std::string& text)
{
    StagingReader reader(sections);
    reader.Read(text.data(), text.size());
    return reader.Finish();
}

} // namespace QuelforScore
