// Fuzz target of the category-file reading code. Each input is taken as the bytes of a category
// file and read every way the program reads one: the streaming field scanner fed in pieces of
// varying size (field by field, marker by marker, and both mixed as the game does), the record
// counter, the record reader and the field reader over a real file; then one record is appended
// to it. Every result is checked against a model of the format below, written as plainly as
// possible over the whole input, so that any disagreement (not only a crash) is a finding.
//
// Built twice: with libFuzzer (tools/fuzz/run.sh) for campaigns, and as a plain replay of the
// seed corpus among the normal tests (tools/fuzz/replay.cpp).

#include "core/bank/cp1252.h"
#include "core/bank/fieldscanner.h"
#include "core/bank/questionfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace quizora;

namespace {

// The model.

struct ModelField
{
    std::string text;
    bool marker = false;
};

std::vector<ModelField> modelFields(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::vector<std::string_view> lines;
    for (size_t i = 0; i < bytes.size();) {
        size_t j = i;
        while (j < bytes.size() && bytes[j] != '\r' && bytes[j] != '\n')
            ++j;
        lines.push_back(bytes.substr(i, j - i));
        if (j == bytes.size()) break;
        i = bytes[j] == '\r' && j + 1 < bytes.size() && bytes[j + 1] == '\n' ? j + 2 : j + 1;
    }
    std::vector<ModelField> fields;
    for (const std::string_view line : lines) {
        size_t p = 0;
        for (;;) {
            while (p < line.size() && line[p] == ' ')
                ++p;
            std::string text;
            size_t comma;
            if (p < line.size() && line[p] == '"') {
                const size_t close = line.find('"', p + 1);
                if (close == std::string_view::npos) {
                    text = line.substr(p + 1);
                    comma = std::string_view::npos;
                } else {
                    text = line.substr(p + 1, close - p - 1);
                    comma = line.find(',', close + 1);
                }
            } else {
                comma = line.find(',', p);
                text = line.substr(p, (comma == std::string_view::npos ? line.size() : comma) - p);
                while (!text.empty() && text.back() == ' ')
                    text.pop_back();
            }
            fields.push_back({ text, text == "*" });
            if (comma == std::string_view::npos) break;
            p = comma + 1;
        }
    }
    return fields;
}

int modelKey(std::string text)
{
    if (!text.empty() && text[0] == '+') text.erase(0, 1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    text.erase(0, text.find_first_not_of('0'));
    return text.size() == 1 && text[0] >= '1' && text[0] <= '4' ? text[0] - '0' : 0;
}

struct ModelRecord
{
    bool sound = false;
    std::vector<std::string> texts;
    int key = 0;
};

// Record k: the six fields after the k-th marker, none of them a marker, each text within the
// length limit, the last a key 1 to 4.
ModelRecord modelRecord(const std::vector<ModelField> &fields, qint64 k)
{
    qint64 seen = 0;
    size_t at = 0;
    while (at < fields.size() && seen < k)
        seen += fields[at++].marker;
    ModelRecord record;
    if (seen < k || at + 6 > fields.size()) return record;
    for (size_t i = at; i < at + 6; ++i) {
        if (fields[i].marker || qsizetype(fields[i].text.size()) > MaxTextLength) return record;
    }
    for (size_t i = at; i < at + 5; ++i)
        record.texts.push_back(fields[i].text);
    record.key = modelKey(fields[at + 5].text);
    record.sound = record.key != 0;
    return record;
}

qint64 modelCount(const std::vector<ModelField> &fields)
{
    qint64 count = 0;
    for (const ModelField &field : fields)
        count += field.marker;
    return count;
}

// The checks.

[[noreturn]] void disagree(const char *what, long long detail = 0)
{
    std::fprintf(stderr, "questionfiles fuzz: %s (%lld)\n", what, detail);
    std::abort();
}

void check(bool holds, const char *what, long long detail = 0)
{
    if (!holds) disagree(what, detail);
}

// Piece lengths drawn from the input itself, so that a finding replays the same way.
class PieceLengths
{
public:
    PieceLengths(std::string_view bytes, unsigned salt)
        : m_state(2166136261u ^ salt)
    {
        for (const char c : bytes)
            m_state = (m_state ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    qsizetype next()
    {
        m_state = m_state * 1103515245u + 12345u;
        const unsigned draw = (m_state >> 16) % 16;
        return draw < 12 ? draw + 1 : 1 << draw; // mostly tiny, at times large
    }

private:
    uint32_t m_state;
};

// Feeds the scanner the next piece; false once the input is used up.
bool feedNext(FieldScanner &scanner, std::string_view bytes, qsizetype &at, PieceLengths &lengths)
{
    if (at >= qsizetype(bytes.size())) return false;
    const qsizetype length = std::min<qsizetype>(lengths.next(), bytes.size() - at);
    scanner.feed(QByteArrayView(bytes.data() + at, length));
    at += length;
    return true;
}

constexpr qsizetype SmallLimit = 8;

void checkField(const FieldScanner &scanner, const std::vector<ModelField> &model, size_t &index)
{
    check(index < model.size(), "more fields than the model", qint64(index));
    const ModelField &expected = model[index++];
    const qsizetype kept = std::min<qsizetype>(expected.text.size(), SmallLimit);
    check(scanner.isMarker() == expected.marker, "marker differs", qint64(index));
    check(scanner.isOverlong() == (qsizetype(expected.text.size()) > SmallLimit), "length differs",
        qint64(index));
    check(scanner.text() == QByteArray(expected.text.data(), kept), "text differs", qint64(index));
}

// Reads field after field to the end of the input, holding each against the model from `index`
// on; `more` is false once the input has all been fed.
void checkRestOfFields(FieldScanner &scanner, std::string_view bytes, qsizetype &at,
    PieceLengths &lengths, bool more, const std::vector<ModelField> &model, size_t &index)
{
    for (;;) {
        if (more) {
            if (scanner.nextField())
                checkField(scanner, model, index);
            else
                more = feedNext(scanner, bytes, at, lengths);
            continue;
        }
        if (scanner.finish()) checkField(scanner, model, index);
        break;
    }
}

void scanFieldByField(std::string_view bytes, const std::vector<ModelField> &model)
{
    FieldScanner scanner(SmallLimit);
    PieceLengths lengths(bytes, 1);
    qsizetype at = 0;
    size_t index = 0;
    checkRestOfFields(scanner, bytes, at, lengths, true, model, index);
    check(index == model.size(), "fewer fields than the model", qint64(index));
}

void scanMarkers(std::string_view bytes, qint64 count)
{
    FieldScanner scanner(SmallLimit);
    PieceLengths lengths(bytes, 2);
    qsizetype at = 0;
    qint64 markers = 0;
    while (feedNext(scanner, bytes, at, lengths)) {
        while (scanner.nextMarker())
            ++markers;
    }
    if (scanner.finish() && scanner.isMarker()) ++markers;
    check(markers == count, "marker count differs", markers);
}

// As the game reads: markers up to record k, then field after field.
void scanFromRecord(std::string_view bytes, const std::vector<ModelField> &model, qint64 k)
{
    size_t index = 0;
    for (qint64 seen = 0; seen < k; ++index)
        seen += model[index].marker;

    FieldScanner scanner(SmallLimit);
    PieceLengths lengths(bytes, 3 + unsigned(k));
    qsizetype at = 0;
    bool more = true;
    for (qint64 markers = 0; markers < k;) {
        if (more) {
            if (scanner.nextMarker())
                ++markers;
            else
                more = feedNext(scanner, bytes, at, lengths);
            continue;
        }
        check(scanner.finish() && scanner.isMarker() && markers + 1 == k, "a marker is lost", k);
        ++markers;
    }
    checkRestOfFields(scanner, bytes, at, lengths, more, model, index);
    check(index == model.size(), "fewer fields after the marker than the model", qint64(index));
}

const QString &folder()
{
    static QTemporaryDir directory(QDir(QStringLiteral("/dev/shm")).exists()
                && QFileInfo(QStringLiteral("/dev/shm")).isWritable()
            ? QStringLiteral("/dev/shm/quizora-fuzz-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/quizora-fuzz-XXXXXX"));
    static const QString path = directory.path() + QLatin1Char('/');
    return path;
}

std::optional<QuestionRecord> tryRead(const QuestionFiles &files, qint64 k)
{
    try {
        return files.readRecord(1, k);
    } catch (const BankError &) {
        return std::nullopt;
    }
}

void checkRecord(const QuestionFiles &files, const std::vector<ModelField> &model, qint64 k)
{
    const ModelRecord expected = modelRecord(model, k);
    const std::optional<QuestionRecord> read = tryRead(files, k);
    check(read.has_value() == expected.sound, "record soundness differs", k);
    if (!read) return;
    for (int i = 0; i < 5; ++i)
        check(read->texts[i] == fromCp1252(expected.texts[i]), "record text differs", i);
    check(read->key == expected.key, "record key differs", read->key);
}

void checkFiles(std::string_view bytes, const std::vector<ModelField> &model, qint64 count)
{
    const QuestionFiles files(folder());
    {
        QFile file(files.categoryPath(1));
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered),
            "cannot write the file");
        check(file.write(bytes.data(), bytes.size()) == qint64(bytes.size()), "short write");
    }
    check(files.countRecords(1) == count, "countRecords differs", count);
    // Each file operation costs system calls; one record drawn from the input stands for all.
    if (count > 0) checkRecord(files, model, 1 + qint64(PieceLengths(bytes, 0).next()) % count);
    checkRecord(files, model, count + 1);

    FieldReader reader(files.categoryPath(1));
    size_t index = 0;
    while (!reader.atEnd()) {
        check(index < model.size(), "the field reader reads too many fields", qint64(index));
        check(reader.readMarker() == model[index++].marker, "the field reader's marker differs");
    }
    check(index == model.size(), "the field reader reads too few fields", qint64(index));

    // A record appended to whatever the file holds reads back whole, and changes no field
    // before it.
    const QuestionTexts texts = { QStringLiteral("Appended?"), QStringLiteral("A"),
        QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D") };
    files.appendRecord(1, texts, QStringLiteral("3"));
    QFile file(files.categoryPath(1));
    check(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered), "cannot read the file back");
    const QByteArray after = file.readAll();
    const std::vector<ModelField> afterModel
        = modelFields(std::string_view(after.constData(), after.size()));
    check(afterModel.size() >= model.size() + 7, "the append lost fields");
    for (size_t i = 0; i < model.size(); ++i)
        check(afterModel[i].text == model[i].text, "the append changed a field", qint64(i));
    check(files.countRecords(1) == count + 1, "the appended record is not counted");
    const std::optional<QuestionRecord> appended = tryRead(files, count + 1);
    check(appended && appended->texts == texts && appended->key == 3,
        "the appended record does not read back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::vector<ModelField> model = modelFields(bytes);
    const qint64 count = modelCount(model);

    scanFieldByField(bytes, model);
    scanMarkers(bytes, count);
    if (count > 0) {
        scanFromRecord(bytes, model, 1);
        scanFromRecord(bytes, model, count);
    }
    checkFiles(bytes, model, count);
    return 0;
}
