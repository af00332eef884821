// Writes the game's four cue sounds as 8-bit PCM wave files at 11025 Hz:
//   start-fanfare.wav  (stereo)
//   milestone.wav      (stereo)
//   closing-theme.wav  (stereo)
//   reveal-blip.wav    (mono)
// Usage: makesounds <output folder>
//
// The samples are computed with + - * / and sqrt only (our own sine, no other libm calls), so
// every run on every machine writes the same bytes and the committed files can be checked.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int Rate = 11025;
constexpr double Pi = 3.14159265358979323846;
// Partials fade out between these frequencies: at 11025 Hz, 8-bit, the top octave only adds
// harshness, and anything past 5512 Hz would fold back as noise.
constexpr double MellowFrom = 2000;
constexpr double MellowTo = 4500;

double partialWeight(double frequency)
{
    if (frequency <= MellowFrom) return 1;
    return std::max(0.0, (MellowTo - frequency) / (MellowTo - MellowFrom));
}

// sin(2 pi x), accurate to about 1e-9.
double sinTurns(double x)
{
    x -= std::floor(x);
    if (x >= 0.5) x -= 1.0;
    if (x > 0.25)
        x = 0.5 - x;
    else if (x < -0.25)
        x = -0.5 - x;
    // Taylor series to r^13, plenty on [-pi/2, pi/2].
    const double r = 2 * Pi * x;
    double term = r;
    double sum = r;
    for (int n = 1; n <= 6; ++n) {
        term *= -r * r / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

// 0 to 1 with zero slope at both ends, so level changes never click.
double smooth(double u)
{
    if (u <= 0) return 0;
    if (u >= 1) return 1;
    return u * u * (3 - 2 * u);
}

double noteFrequency(int midi)
{
    constexpr double semitone = 1.0594630943592953; // 2^(1/12)
    double f = 440.0;
    for (int n = 69; n < midi; ++n)
        f *= semitone;
    for (int n = 69; n > midi; --n)
        f /= semitone;
    return f;
}

// "C4", "F#3", "Bb5" -> MIDI number (C4 = 60).
int parseNote(std::string_view name)
{
    static constexpr std::array<int, 7> steps { 9, 11, 0, 2, 4, 5, 7 }; // A..G
    if (name.empty() || name[0] < 'A' || name[0] > 'G')
        throw std::invalid_argument("bad note: " + std::string(name));
    int pitch = steps[name[0] - 'A'];
    std::size_t i = 1;
    if (i < name.size() && (name[i] == '#' || name[i] == 'b')) pitch += name[i++] == '#' ? 1 : -1;
    if (i >= name.size()) throw std::invalid_argument("bad note: " + std::string(name));
    const int octave = std::stoi(std::string(name.substr(i)));
    return 12 * (octave + 1) + pitch;
}

// "2", "1/3", "3/2" -> beats; fractions keep triplets exact and need no locale.
double parseLength(std::string_view text)
{
    const auto slash = text.find('/');
    const double whole = std::stoi(std::string(text.substr(0, slash)));
    if (slash == std::string_view::npos) return whole;
    return whole / std::stoi(std::string(text.substr(slash + 1)));
}

struct Timbre
{
    std::array<double, 8> partials; // amplitudes of harmonics 1..8
    double attack; // seconds to full level
    double decay; // time constant of the fall towards `sustain`
    double sustain; // 0 for plucked and struck sounds
    double release; // seconds of fade after the note ends
    double vibrato = 0; // relative pitch depth of a 5.5 Hz vibrato
    double brightness = 0.5; // how much faster each higher partial decays
};

const Timbre Brass { { 1, 0.8, 0.6, 0.45, 0.3, 0.2, 0.12, 0.07 }, 0.03, 0.4, 0.7, 0.12, 0.003 };
const Timbre Bass { { 1, 0.6, 0.3, 0.15, 0.08 }, 0.012, 0.6, 0.45, 0.12 };
const Timbre Lead { { 1, 0.35, 0.25, 0.1, 0.06, 0.03 }, 0.035, 1.2, 0.75, 0.18, 0.005 };
const Timbre Strings { { 1, 0.5, 0.3, 0.2, 0.12, 0.08 }, 0.3, 1.0, 1.0, 0.4, 0.004, 0 };
const Timbre Piano { { 1, 0.35, 0.12, 0.05 }, 0.005, 0.35, 0.15, 0.12, 0, 1 };
const Timbre Harp { { 1, 0.5, 0.25, 0.12, 0.06 }, 0.004, 0.5, 0, 0.25, 0, 1 };
const Timbre Bell { { 1, 0, 0.25, 0, 0.1 }, 0.004, 0.6, 0, 0.3, 0, 1 };
const Timbre Blip { { 1, 0.12 }, 0.006, 0.09, 0, 0.05, 0, 1 };

class Mix
{
public:
    explicit Mix(std::size_t frames)
        : m_left(frames)
        , m_right(frames)
    {
    }

    // pan: -1 left .. +1 right, at constant power.
    void note(
        double start, double gate, double frequency, double level, double pan, const Timbre &t)
    {
        const double toLeft = level * std::sqrt(0.5 * (1 - pan));
        const double toRight = level * std::sqrt(0.5 * (1 + pan));
        const double attack = std::max(t.attack, 0.004);
        const auto first = static_cast<std::size_t>(start * Rate + 0.5);
        const auto length = static_cast<std::size_t>((gate + t.release) * Rate);

        std::array<double, 8> body;
        std::array<double, 8> fall;
        std::array<double, 8> amplitude;
        for (std::size_t k = 0; k < body.size(); ++k) {
            body[k] = 1;
            amplitude[k] = t.partials[k] * partialWeight(static_cast<double>(k + 1) * frequency);
            fall[k] = 1 - (1 + t.brightness * static_cast<double>(k)) / (t.decay * Rate);
        }
        double phase = 0;
        for (std::size_t i = 0; i < length && first + i < m_left.size(); ++i) {
            const double time = static_cast<double>(i) / Rate;
            double envelope = smooth(time / attack);
            if (time > gate) envelope *= 1 - smooth((time - gate) / t.release);
            double value = 0;
            for (std::size_t k = 0; k < body.size(); ++k) {
                if (amplitude[k] != 0)
                    value += amplitude[k] * (t.sustain + (1 - t.sustain) * body[k])
                        * sinTurns(static_cast<double>(k + 1) * phase);
                body[k] *= fall[k];
            }
            value *= envelope;
            m_left[first + i] += toLeft * value;
            m_right[first + i] += toRight * value;
            phase += frequency * (1 + t.vibrato * sinTurns(5.5 * time)) / Rate;
            phase -= std::floor(phase);
        }
    }

    // A soft, darkened echo a little different on each side, for a sense of space.
    void room(double wet)
    {
        echo(m_left, 0.113, wet);
        echo(m_right, 0.127, wet);
    }

    // Fades in and out, scales the loudest sample to `peak` of full scale and quantises to
    // unsigned 8 bits (128 is silence), interleaved when stereo.
    std::vector<std::uint8_t> finish(int channels, double peak, double fadeOut) const
    {
        const std::size_t frames = m_left.size();
        const auto fadeInFrames = static_cast<std::size_t>(0.005 * Rate);
        const auto fadeOutFrames = static_cast<std::size_t>(fadeOut * Rate);
        std::vector<double> out;
        out.reserve(frames * static_cast<std::size_t>(channels));
        for (std::size_t i = 0; i < frames; ++i) {
            double gain = smooth(static_cast<double>(i) / fadeInFrames);
            const std::size_t left = frames - 1 - i;
            if (left < fadeOutFrames) gain *= smooth(static_cast<double>(left) / fadeOutFrames);
            if (channels == 1) {
                out.push_back(gain * 0.5 * (m_left[i] + m_right[i]));
            } else {
                out.push_back(gain * m_left[i]);
                out.push_back(gain * m_right[i]);
            }
        }
        double loudest = 0;
        for (double v : out)
            loudest = std::max(loudest, std::abs(v));
        const double scale = loudest > 0 ? peak * 127 / loudest : 0;
        std::vector<std::uint8_t> bytes;
        bytes.reserve(out.size());
        for (double v : out) {
            const double level = std::floor(128 + v * scale + 0.5);
            bytes.push_back(static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0)));
        }
        return bytes;
    }

private:
    static void echo(std::vector<double> &channel, double delay, double wet)
    {
        const auto d = static_cast<std::size_t>(delay * Rate);
        std::vector<double> tail(channel.size());
        double dark = 0;
        for (std::size_t i = d; i < channel.size(); ++i) {
            dark += 0.5 * (channel[i - d] + 0.3 * tail[i - d] - dark);
            tail[i] = dark;
        }
        for (std::size_t i = 0; i < channel.size(); ++i)
            channel[i] += wet * tail[i];
    }

    std::vector<double> m_left;
    std::vector<double> m_right;
};

// Seconds at a beat; a piece may bend it, e.g. to slow down before the end.
using Clock = std::function<double(double)>;

struct Voice
{
    const Timbre &timbre;
    double level;
    double pan = 0;
    int transpose = 0;
    double legato = 0.9; // share of each written length that the note is held
};

// Plays a written line from `beat` on: space-separated "note:length" items, where a note is
// "C5", a chord "C4+E4+G4" or a rest "R", and the length is in beats ("1", "3/2", "1/3").
// Returns the beat after the line.
double play(Mix &mix, const Clock &clock, double beat, std::string_view line, const Voice &voice)
{
    std::size_t pos = 0;
    while (pos < line.size()) {
        if (line[pos] == ' ') {
            ++pos;
            continue;
        }
        const std::size_t end = std::min(line.find(' ', pos), line.size());
        const std::string_view item = line.substr(pos, end - pos);
        pos = end;
        const std::size_t colon = item.find(':');
        if (colon == std::string_view::npos)
            throw std::invalid_argument("no length in: " + std::string(item));
        const double length = parseLength(item.substr(colon + 1));
        std::string_view notes = item.substr(0, colon);
        const double start = clock(beat);
        const double gate = (clock(beat + length) - start) * voice.legato;
        while (notes != "R" && !notes.empty()) {
            const std::size_t plus = std::min(notes.find('+'), notes.size());
            mix.note(start, gate, noteFrequency(parseNote(notes.substr(0, plus)) + voice.transpose),
                voice.level, voice.pan, voice.timbre);
            notes.remove_prefix(std::min(plus + 1, notes.size()));
        }
        beat += length;
    }
    return beat;
}

Clock steady(double secondsPerBeat)
{
    return [secondsPerBeat](double beat) { return beat * secondsPerBeat; };
}

// Bright, happy start fanfare in D major: a triplet call rising to a held top note over a full
// chord, with a glockenspiel sparkle.
std::vector<std::uint8_t> startFanfare()
{
    Mix mix(std::size_t { 45364 });
    const Clock clock = steady(0.4);
    play(mix, clock, 0, "G4:1/3 G4:1/3 G4:1/3 C5:1 G4:1/2 C5:1/2 E5:1 D5:1/2 E5:1/2 G5:4",
        { Brass, 0.5, -0.15, 2, 0.85 });
    play(
        mix, clock, 1, "E4:1 G4:1/2 G4:1/2 C5:1 B4:1/2 C5:1/2 E5:4", { Brass, 0.35, 0.3, 2, 0.85 });
    play(mix, clock, 1, "C3:3/2 G2:1/2 C3:1 G2:1 C3:4", { Bass, 0.45, 0, 2 });
    play(mix, clock, 5, "C4+E4+G4:4", { Brass, 0.16, 0.1, 2, 0.95 });
    play(mix, clock, 5, "C6:1/4 E6:1/4 G6:1/4 C7:3", { Bell, 0.18, 0.45, 2, 1.5 });
    mix.room(0.18);
    return mix.finish(2, 0.78, 0.9);
}

// Rising, triumphant milestone cue: harp arpeggios climb through C, F, G, A flat and B flat
// under a brass line that rises by step, landing on a big C major chord.
std::vector<std::uint8_t> milestone()
{
    Mix mix(std::size_t { 63724 });
    const Clock clock = steady(0.1);
    play(mix, clock, 0,
        "C3:1 E3:1 G3:1 C4:1 E4:1 G4:1 F3:1 A3:1 C4:1 F4:1 A4:1 C5:1 "
        "G3:1 B3:1 D4:1 G4:1 B4:1 D5:1 Ab3:1 C4:1 Eb4:1 Ab4:1 C5:1 Eb5:1 "
        "Bb3:1 D4:1 F4:1 Bb4:1 D5:1 F5:1 "
        "C4:1/2 E4:1/2 G4:1/2 C5:1/2 E5:1/2 G5:1/2 C6:12",
        { Harp, 0.22, 0.35, 0, 3 });
    play(mix, clock, 0, "C4+E4+G4:6 C4+F4+A4:6 D4+G4+B4:6 Eb4+Ab4+C5:6 F4+Bb4+D5:6 E4+G4+C5:24",
        { Brass, 0.14, -0.25, 0, 0.95 });
    play(mix, clock, 0, "E5:6 F5:6 G5:6 Ab5:4 Ab5:2 Bb5:4 Bb5:2 C6:22",
        { Brass, 0.45, -0.05, 0, 0.92 });
    play(mix, clock, 0, "C3:6 F2:6 G2:6 Ab2:6 Bb2:6 C2+C3:22", { Bass, 0.4, 0, 0, 0.95 });
    play(mix, clock, 30, "G6:1 C7:20", { Bell, 0.15, 0.5, 0, 1 });
    mix.room(0.2);
    return mix.finish(2, 0.78, 1.2);
}

// Closing theme in C major, 4/4 at about 109 beats a minute: one bar of accompaniment, an
// eight-bar tune (C Am F G | C Am Dm G7) and a two-bar cadence (F G7) that slows into a final
// C major chord, with a harp roll and a long fade. The tune is on a soft lead with vibrato; a
// second voice joins in thirds and sixths for its second half. Below: broken chords on an
// electric piano, sustained strings and a bass line.
std::vector<std::uint8_t> closingTheme()
{
    Mix mix(std::size_t { 314776 });
    constexpr double beat = 0.55;
    constexpr double slowFrom = 36; // the cadence bars
    const Clock clock = [](double b) {
        const double late = std::max(0.0, b - slowFrom);
        return b * beat + 0.006 * late * late;
    };

    // One chord a bar, intro to cadence; low, middle and high note of each voicing.
    static constexpr std::array<std::array<std::string_view, 3>, 11> chords { {
        { "C4", "E4", "G4" },
        { "C4", "E4", "G4" },
        { "A3", "C4", "E4" },
        { "A3", "C4", "F4" },
        { "G3", "B3", "D4" },
        { "C4", "E4", "G4" },
        { "A3", "C4", "E4" },
        { "A3", "D4", "F4" },
        { "B3", "D4", "F4" },
        { "A3", "C4", "F4" },
        { "B3", "D4", "F4" },
    } };
    // Low, high, middle, high: the offbeats lighter so the pulse lilts.
    static constexpr std::array<int, 8> pattern { 0, 2, 1, 2, 0, 2, 1, 2 };
    static constexpr std::array<double, 8> accent { 1, 0.7, 0.85, 0.7, 0.95, 0.7, 0.85, 0.7 };
    for (std::size_t bar = 0; bar < chords.size(); ++bar) {
        const auto &c = chords[bar];
        for (std::size_t e = 0; e < pattern.size(); ++e) {
            const std::string item = std::string(c[pattern[e]]) + ":1/2";
            play(mix, clock, 4.0 * bar + 0.5 * e, item, { Piano, 0.16 * accent[e], 0.35, 0, 1.1 });
        }
        const std::string chord
            = std::string(c[0]) + "+" + std::string(c[1]) + "+" + std::string(c[2]) + ":4";
        play(mix, clock, 4.0 * bar, chord, { Strings, 0.06, -0.4, 0, 1.0 });
        play(mix, clock, 4.0 * bar, chord, { Strings, 0.05, 0.45, -12, 1.0 });
    }

    play(mix, clock, 0,
        "C3:2 G2:2 C3:2 G2:2 A2:2 E2:2 F2:2 C3:2 G2:2 D3:1 B2:1 "
        "C3:2 E3:2 A2:2 C3:2 D3:2 A2:2 G2:1 B2:1 D3:1 F3:1 "
        "F2:2 A2:2 G2:2 D3:1 B2:1 C2+C3:10",
        { Bass, 0.42, 0, 0, 0.92 });

    play(mix, clock, 4,
        "G4:1 C5:1 E5:3/2 D5:1/2 C5:1 A4:1 E5:2 F5:1 E5:1 D5:1 C5:1 D5:3/2 B4:1/2 G4:2 "
        "G4:1 C5:1 E5:3/2 G5:1/2 A5:1 G5:1 E5:2 F5:1 A5:1 G5:1 F5:1 E5:1 D5:1 B4:1 D5:1 "
        "C6:3/2 A5:1/2 F5:1 A5:1 G5:3/2 F5:1/2 D5:1 B4:1 C5:6",
        { Lead, 0.45, -0.15, 0, 0.93 });
    play(mix, clock, 20,
        "E4:1 G4:1 C5:3/2 E5:1/2 C5:1 E5:1 C5:2 D5:1 F5:1 E5:1 D5:1 G4:1 B4:1 G4:1 B4:1 "
        "A5:3/2 F5:1/2 C5:1 F5:1 B4:3/2 D5:1/2 B4:1 G4:1 E4:6",
        { Lead, 0.26, 0.4, 0, 0.93 });
    play(mix, clock, 20, "C6:1/4 R:31/4 A5:1/4 R:31/4 C6:1/4 R:23/4 G6:1/4",
        { Bell, 0.1, 0.55, 0, 6 });

    // The final chord: rolled upwards on the harp over held strings.
    play(mix, clock, 44, "C3:1/8 G3:1/8 C4:1/8 E4:1/8 G4:1/8 C5:1/8 E5:1/8 G5:1/8 C6:6",
        { Harp, 0.16, 0.3, 0, 24 });
    play(mix, clock, 44, "C4+E4+G4:8", { Strings, 0.07, -0.4 });
    play(mix, clock, 44, "C3+G3+E4:8", { Strings, 0.06, 0.45 });

    mix.room(0.22);
    return mix.finish(2, 0.78, 3.2);
}

// Short, soft reveal blip: a quick rising fifth on a nearly pure tone.
std::vector<std::uint8_t> revealBlip()
{
    Mix mix(std::size_t { 2542 });
    play(mix, steady(0.01), 0, "A5:5 E6:16", { Blip, 0.5, 0, 0, 1 });
    return mix.finish(1, 0.5, 0.05);
}

void putWord(std::ofstream &out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

// The canonical 44-byte RIFF header, then the samples.
void writeWave(
    const std::filesystem::path &path, int channels, const std::vector<std::uint8_t> &samples)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto size = static_cast<std::uint32_t>(samples.size());
    out.write("RIFF", 4);
    putWord(out, 36 + size, 4);
    out.write("WAVEfmt ", 8);
    putWord(out, 16, 4);
    putWord(out, 1, 2); // PCM
    putWord(out, channels, 2);
    putWord(out, Rate, 4);
    putWord(out, Rate * channels, 4); // bytes a second
    putWord(out, channels, 2); // bytes a frame
    putWord(out, 8, 2);
    out.write("data", 4);
    putWord(out, size, 4);
    out.write(reinterpret_cast<const char *>(samples.data()),
        static_cast<std::streamsize>(samples.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: makesounds <output folder>\n";
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder);
        writeWave(folder / "start-fanfare.wav", 2, startFanfare());
        writeWave(folder / "milestone.wav", 2, milestone());
        writeWave(folder / "closing-theme.wav", 2, closingTheme());
        writeWave(folder / "reveal-blip.wav", 1, revealBlip());
    } catch (const std::exception &e) {
        std::cerr << "makesounds: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
