/*
 * Runs the `check`, `import` and `export` command-line commands on the question bank, and provides
 * the file reading, preview and import that the bank window reuses. runBankCommand(argc, argv)
 * turns argv into text, remembering any argument whose bytes do not survive decoding, and creates
 * a QCoreApplication, or an off-screen QApplication for `import` so that texts can be measured. It
 * then picks the command by the second argument. Each command builds a CommandLine, which adds
 * --help and --bank, parses the arguments, turns the bank folder into QuestionFiles and reports
 * failures. Every line for the user goes through writeLine, which restores the remembered argument
 * bytes. readImportFiles is shared by `import`, importPreview and importQuestions, so all three
 * read and detect formats the same way.
 */
#include "app/bank/bankcommands.h"

#include "app/bank/importfit.h"
#include "app/fonts.h"
#include "core/bank/bankcheck.h"
#include "core/bank/bankimport.h"
#include "core/bank/commandfiles.h"
#include "core/bank/formats/bankexport.h"
#include "core/bank/formats/importformats.h"
#include "core/bank/largememory.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <optional>
#include <random>

namespace quizora {

namespace {

    // The exit statuses of every command: 0 when all went well, 1 when the command ran but found
    // problems, 2 when it could not run (CommandLine::fail always returns this).
    constexpr int ExitOk = 0;
    constexpr int ExitProblems = 1;
    constexpr int ExitFailed = 2;

    // A row of Commands. The table drives isBankCommand and bankCommandsHelp, but runBankCommand
    // dispatches by its own comparisons, so a new row also needs a branch there.
    struct CommandSummary
    {
        const char *name;
        const char *summary;
    };

    constexpr CommandSummary Commands[] = {
        { "check", "Checks the category files as the game reads them." },
        { "import",
            "Appends questions from Aiken, GIFT, Moodle XML, OpenTDB, OpenTriviaQA or CSV." },
        { "export", "Writes a category file as CSV, Aiken or GIFT." },
    };

    // Arguments whose bytes are not text in the system's encoding (a folder named in another
    // one): what they decode to, with the bytes given, so that a line that names them shows the
    // bytes as they were given rather than replacement characters.
    QList<std::pair<QByteArray, QByteArray>> &undecodedArguments()
    {
        // Filled only by runBankCommand(argc, argv), before any command runs, and read by every
        // writeLine. Each pair holds the UTF-8 form of the decoded text and the bytes as given.
        static QList<std::pair<QByteArray, QByteArray>> arguments;
        return arguments;
    }

    void writeLine(QIODevice &device, const QString &line)
    {
        // The swap works on bytes: the UTF-8 form of each undecodable argument is replaced by its
        // original bytes. A path whose bytes the locale cannot decode is therefore printed exactly
        // as it was typed.
        QByteArray bytes = line.toUtf8();
        for (const auto &[decoded, given] : std::as_const(undecodedArguments()))
            bytes.replace(decoded, given);
        device.write(bytes);
        device.write("\n");
    }

    // The text broken into lines of at most 79 characters at spaces; paragraphs stay apart.
    QString wrapped(const QString &text)
    {
        // Paragraphs are split at blank lines and words at spaces. Runs of spaces are dropped
        // because empty parts are skipped.
        QStringList lines;
        for (const QString &paragraph : text.split(QStringLiteral("\n\n"))) {
            // A blank line is placed between paragraphs, though not before the first.
            if (!lines.isEmpty()) lines.append(QString());
            QString line;
            for (const QString &word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
                // A word moves to a new line only when the line already holds something. A line of
                // 75 characters followed by a 4-letter word needs 75 + 1 + 4 = 80 > 79 characters,
                // so the word starts a new line. A 3-letter word makes exactly 79 and stays. A
                // single word longer than 79 characters stands alone and is not broken.
                if (!line.isEmpty() && line.size() + 1 + word.size() > 79) {
                    lines.append(line);
                    line.clear();
                }
                // A space is added only between words, never at the start of a line.
                line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
            }
            lines.append(line);
        }
        return lines.join(u'\n');
    }

    QString defaultFolderShown()
    {
        // Shown to the user with the platform's separators, for example backslashes on Windows.
        return QDir::toNativeSeparators(QuestionFiles::defaultFolder());
    }

    // One command's parser, with --help, --bank and the usage line that its help starts with.
    class CommandLine
    {
    public:
        // `description` is wrapped here, so it should contain only paragraphs separated by blank
        // lines. Callers append ExitStatuses as its last paragraph.
        CommandLine(const QString &command, const QString &usage, const QString &description)
            : m_command(command)
            , m_usage(usage)
            , m_help({ QStringLiteral("h"), QStringLiteral("help") },
                  QStringLiteral("Shows this help."))
            , m_bank(QStringLiteral("bank"),
                  QStringLiteral("The folder of the category files (default: %1).")
                      .arg(defaultFolderShown()),
                  QStringLiteral("FOLDER"))
        {
            parser.setApplicationDescription(wrapped(description));
            // With this mode a single dash followed by a word is a long option, so `-bank` means
            // `--bank` rather than the letters b, a, n, k.
            parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
            parser.addOption(m_help);
            parser.addOption(m_bank);
        }

        // Parses the arguments after the command. Returns the exit status when there is nothing
        // more to do (the help was asked for, or the arguments are wrong).
        std::optional<int> parse(const QStringList &arguments, QIODevice &out, QIODevice &err)
        {
            // arguments[0] is the program and arguments[1] the command. QCommandLineParser treats
            // the first element as the program name, so the command's slot is renamed "quizora
            // check" and the remaining arguments parse as this command's own.
            QStringList own = arguments.mid(1);
            own[0] = QStringLiteral("quizora ") + m_command;
            // Unknown options and options missing their value make parse() fail; the error goes to
            // `err` and the status is 2.
            if (!parser.parse(own)) return fail(err, parser.errorText());
            if (parser.isSet(m_help)) {
                QString help = parser.helpText();
                // Qt's help text begins with its own usage line; everything up to the first
                // newline is replaced by this command's usage.
                help.replace(0, help.indexOf(u'\n'), QStringLiteral("Usage: ") + m_usage + u'\n');
                out.write(help.toUtf8());
                return ExitOk;
            }
            // No value means the caller should go on and run the command.
            return std::nullopt;
        }

        // The category files of --bank or of the game; nothing when the folder is not there.
        std::optional<QuestionFiles> files() const
        {
            // Without --bank, the folder is the one a default QuestionFiles names. When it does
            // not exist, nothing is returned so that noBank can explain.
            if (!parser.isSet(m_bank)) {
                const QuestionFiles files;
                if (!QFileInfo(files.folder()).isDir()) return std::nullopt;
                return files;
            }
            const QString folder = parser.value(m_bank);
            if (!QFileInfo(folder).isDir()) return std::nullopt;
            // A relative --bank is resolved against the working directory and given a trailing
            // slash. For example, `--bank bank` run from /tmp gives "/tmp/bank/".
            return QuestionFiles(QDir(folder).absolutePath() + QLatin1Char('/'));
        }

        // Every argument or setup failure ends here: a line naming the command and the problem,
        // then a pointer to its --help, and status 2.
        int fail(QIODevice &err, const QString &message) const
        {
            writeLine(err, QStringLiteral("quizora %1: %2").arg(m_command, message));
            writeLine(err, QStringLiteral("See: quizora %1 --help").arg(m_command));
            return ExitFailed;
        }

        // Separates the two ways no bank is found. Without --bank the default folder is simply not
        // created yet; with --bank the named folder does not exist.
        int noBank(QIODevice &err) const
        {
            if (!parser.isSet(m_bank))
                return fail(err,
                    QStringLiteral("there is no question bank in %1 yet; the game makes one when "
                                   "it first starts")
                        .arg(defaultFolderShown()));
            return fail(err,
                QStringLiteral("there is no folder %1")
                    .arg(QDir::toNativeSeparators(parser.value(m_bank))));
        }

        // Public so that each command can add its own options and positional arguments before
        // parse() is called.
        QCommandLineParser parser;

    private:
        QString m_command;
        QString m_usage;
        QCommandLineOption m_help;
        QCommandLineOption m_bank;
    };

    // Accepts only whole numbers from 1 to CategoryCount. "7" gives 7; "0", "x" and an empty text
    // give nothing. Because an absent option has an empty value, a missing --to fails the same way
    // as a wrong one.
    std::optional<int> categoryNumber(const QString &text)
    {
        bool ok = false;
        const int n = text.toInt(&ok);
        if (!ok || n < 1 || n > CategoryCount) return std::nullopt;
        return n;
    }

    // Appended to each command's description as its last paragraph. The three arguments fill in
    // the meanings of statuses 0, 1 and 2.
    const QString ExitStatuses = QStringLiteral("\n\nExit status: 0 %1, 1 %2, 2 %3.");

    int runCheck(const QStringList &arguments, QIODevice &out, QIODevice &err)
    {
        CommandLine line(QStringLiteral("check"), QStringLiteral("quizora check [--bank FOLDER]"),
            QStringLiteral(
                "Reads the fifteen category files by the game's own reading rules and reports "
                "every problem on a line of its own, as FILE:LINE: record N: reason, then a "
                "summary. Errors are what the game reads wrongly or not at all: a missing or "
                "unreadable file, a record cut short, an answer key that is not 1 to 4, a comma "
                "that splits a line, a line the game reads otherwise than it stands, bytes that "
                "are not Windows-1252 text, control characters. Warnings are what the game "
                "reads but does not write: lines outside the records, lone CR or LF line ends, "
                "the same question asked twice in the bank.")
                + ExitStatuses.arg(QStringLiteral("no errors"), QStringLiteral("errors found"),
                    QStringLiteral("the check could not run")));
        // Help and parse errors end the command here with the status parse() chose.
        if (const auto done = line.parse(arguments, out, err)) return *done;
        // `check` takes no file arguments; the first stray one is named in the error.
        if (!line.parser.positionalArguments().isEmpty())
            return line.fail(err,
                QStringLiteral("unexpected argument \"%1\"")
                    .arg(line.parser.positionalArguments().constFirst()));
        const auto files = line.files();
        if (!files) return line.noBank(err);
        // Each problem reaches `out` through the callback as its own line; the summary line
        // follows.
        const BankCheckSummary summary
            = checkBank(*files, [&](const QString &problem) { writeLine(out, problem); });
        writeLine(out, describeSummary(summary));
        // Only errors decide the status: a bank with warnings alone still gives 0.
        return summary.errors > 0 ? ExitProblems : ExitOk;
    }

    int runImport(const QStringList &arguments, QIODevice &out, QIODevice &err)
    {
        CommandLine line(QStringLiteral("import"),
            QStringLiteral(
                "quizora import --to N [--format F] [--keep-order|--shuffle] [--dry-run] "
                "[--bank FOLDER] FILE..."),
            QStringLiteral(
                "Appends the multiple-choice questions of the files to category file N, in one "
                "write that either adds them all or leaves the file as it was. Each question "
                "goes through the question editor's checks and normalisation. A question is "
                "skipped, with a line FILE:LINE: skipped: reason, when it does not have exactly "
                "four choices and one right answer, when a text holds a character that "
                "Windows-1252 cannot hold, a control character or a line break, when an answer "
                "is \"*\", when the bank holds the question already, or when a text would not "
                "show whole in the game window, as measured with the game's own boxes and fonts: "
                "a question must fit in two lines of the question box (about 180 characters of "
                "ordinary text, 130 in capitals), an answer on the one line of its box (about "
                "30 characters, 15 wide capitals). A text with a comma is stored as one "
                "double-quoted line, which the game reads whole; straight double quotes in such "
                "a text, or at the start of a text, become typographic ones. A question gets a "
                "\"?\" at its end unless it ends with one, a full stop, a colon or an "
                "exclamation mark. HTML and markdown become plain text; a negation they stress "
                "(not, never, except...) is written in capitals.\n\n"
                "Formats: aiken (a question, choices \"A) ...\" or \"A. ...\", then "
                "\"ANSWER: X\"), gift (multiple-choice items {=right ~wrong ~wrong ~wrong}; "
                "titles, categories, comments and feedback are dropped), moodle (Moodle XML: "
                "multiple-choice questions with one right answer; categories are passed over), "
                "opentdb (an Open Trivia Database response or its results, in any of its "
                "encodings), otqa (OpenTriviaQA: #Q question, ^ right answer, choices A to D), "
                "csv (a first row naming the columns question, A, B, C, D and answer, separated "
                "by commas, semicolons or tabs; the answer as A to D or 1 to 4). Without "
                "--format the format is told from the file's extension and content. A file is "
                "read as UTF-8, as UTF-16 with a byte-order mark, or as Windows-1252, decided "
                "for the whole file; one that mixes encodings is refused.\n\n"
                "Answer order: GIFT, Moodle XML (unless it keeps its order, shuffleanswers 0) "
                "and Open Trivia Database answers are shuffled, as their order means nothing, "
                "except that four numbers are put in ascending order; Aiken, OpenTriviaQA and "
                "CSV answers keep their order.")
                + ExitStatuses.arg(QStringLiteral("all imported"), QStringLiteral("some skipped"),
                    QStringLiteral("nothing imported (a file could not be read, the arguments are "
                                   "wrong, or the write failed and left the file as it was)")));
        const QCommandLineOption to(QStringLiteral("to"),
            QStringLiteral("The category file to append to, 1 to 15."), QStringLiteral("N"));
        const QCommandLineOption format(QStringLiteral("format"),
            QStringLiteral("The format of the files: aiken, gift, moodle, opentdb, otqa or csv."),
            QStringLiteral("F"));
        const QCommandLineOption keepOrder(QStringLiteral("keep-order"),
            QStringLiteral("Keeps the answers of every file in the order they stand."));
        const QCommandLineOption shuffle(
            QStringLiteral("shuffle"), QStringLiteral("Shuffles the answers of every file."));
        const QCommandLineOption dryRun(QStringLiteral("dry-run"),
            QStringLiteral("Writes nothing; reports what would be imported and skipped."));
        // Hidden from the help. A given seed replaces std::random_device, so runs with the same
        // --seed pass BankImport the same seed.
        QCommandLineOption seed(QStringLiteral("seed"),
            QStringLiteral("Seeds the random order of answers given apart."), QStringLiteral("S"));
        seed.setFlags(QCommandLineOption::HiddenFromHelp);
        line.parser.addOptions({ to, format, keepOrder, shuffle, dryRun, seed });
        line.parser.addPositionalArgument(QStringLiteral("FILE"),
            QStringLiteral("The files to import."), QStringLiteral("FILE..."));
        if (const auto done = line.parse(arguments, out, err)) return *done;

        // An absent --to has an empty value, which categoryNumber rejects like any number outside
        // 1 to CategoryCount.
        const auto category = categoryNumber(line.parser.value(to));
        if (!category)
            return line.fail(err, QStringLiteral("--to needs a category number from 1 to 15"));
        std::optional<ImportFormat> givenFormat;
        if (line.parser.isSet(format)) {
            givenFormat = importFormatNamed(line.parser.value(format));
            if (!givenFormat)
                return line.fail(err,
                    QStringLiteral(
                        "unknown format \"%1\"; the formats are aiken, gift, moodle, opentdb, "
                        "otqa and csv")
                        .arg(line.parser.value(format)));
        }
        // The conflict is reported before any file or the bank is read.
        if (line.parser.isSet(keepOrder) && line.parser.isSet(shuffle))
            return line.fail(err, QStringLiteral("--keep-order and --shuffle exclude each other"));
        const QStringList names = line.parser.positionalArguments();
        if (names.isEmpty()) return line.fail(err, QStringLiteral("no file to import"));
        const auto files = line.files();
        if (!files) return line.noBank(err);
        // The fit check creates widgets, which needs a QApplication. runBankCommand(argc, argv)
        // creates one for `import`, but a caller of the QIODevice overload with only a core
        // application gets status 2 here instead.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return line.fail(
                err, QStringLiteral("the game's fonts are not there to measure texts"));

        QList<ImportFile> parsed;
        // Every file is read and parsed before the bank is touched. The first file that cannot be
        // read or parsed ends the command, and nothing is imported.
        if (const QString unread = readImportFiles(names, givenFormat, &parsed); !unread.isEmpty())
            return line.fail(err, unread);

        // The lambda below holds `fit` by reference; `fit` lives until this function returns, as
        // `import` does.
        ImportTextFit fit;
        bool seeded = false;
        // With no --seed the value is empty, toUInt fails, `seeded` stays false, and a random seed
        // is drawn.
        const quint32 seedValue = line.parser.value(seed).toUInt(&seeded);
        BankImport import(
            *files, *category, [&fit](const QuestionTexts &texts) { return fit.misfit(texts); },
            seeded ? seedValue : std::random_device()());
        // Without either flag setAnswerOrder is not called, and BankImport keeps its own choice of
        // order.
        if (line.parser.isSet(keepOrder)) import.setAnswerOrder(AnswerOrder::Keep);
        if (line.parser.isSet(shuffle)) import.setAnswerOrder(AnswerOrder::Shuffle);
        // parsed[i] belongs to names[i]: readImportFiles appends one entry per name, in order, and
        // it succeeded, so the two lists have the same size.
        const auto addAll = [&] {
            for (qsizetype i = 0; i < names.size(); ++i)
                import.addItems(names[i], parsed[i].items);
        };
        QString error;
        const bool dry = line.parser.isSet(dryRun);
        // A dry run reads the bank to find questions it already holds, then adds the items,
        // without importLocked and without writing.
        if (dry) {
            if (!import.readBank(&error)) return line.fail(err, error);
            addAll();
        } else {
            // importLocked runs addAll and performs the write. A false result with `error` means
            // nothing was imported.
            try {
                if (!import.importLocked(addAll, &error)) return line.fail(err, error);
            } catch (const BankError &failure) {
                // When the write throws, the questions skipped so far are still reported on `out`
                // before the failure goes to `err`.
                for (const QString &skipped : import.skipLines())
                    writeLine(out, skipped);
                writeLine(err,
                    QStringLiteral("quizora import: %1 Nothing was imported.")
                        .arg(QString::fromUtf8(failure.what())));
                return ExitFailed;
            }
        }
        // In a dry run too, any skipped question makes the status 1.
        for (const QString &skipped : import.skipLines())
            writeLine(out, skipped);
        writeLine(out, import.summary(dry));
        return import.skipLines().isEmpty() ? ExitOk : ExitProblems;
    }

    int runExport(const QStringList &arguments, QIODevice &out, QIODevice &err)
    {
        CommandLine line(QStringLiteral("export"),
            QStringLiteral("quizora export --format csv|aiken|gift [-o FILE] [--bank FOLDER] N"),
            QStringLiteral(
                "Writes the records of category file N that the game reads whole in the format, in "
                "UTF-8, to standard output or to FILE. Importing what it writes with --keep-order "
                "into an empty category file gives back the same records. A record the game does "
                "not read as it "
                "stands is left out, with a line FILE:LINE: record N: not exported: reason on "
                "standard error.")
                + ExitStatuses.arg(QStringLiteral("every record exported"),
                    QStringLiteral("some left out"), QStringLiteral("nothing exported")));
        const QCommandLineOption format(QStringLiteral("format"),
            QStringLiteral("The format to write: csv, aiken or gift."), QStringLiteral("F"));
        const QCommandLineOption output({ QStringLiteral("o"), QStringLiteral("output") },
            QStringLiteral("Writes to FILE instead of standard output."), QStringLiteral("FILE"));
        line.parser.addOptions({ format, output });
        line.parser.addPositionalArgument(
            QStringLiteral("N"), QStringLiteral("The category file to export, 1 to 15."));
        if (const auto done = line.parse(arguments, out, err)) return *done;

        const QStringList positional = line.parser.positionalArguments();
        // Exactly one positional argument is accepted. Zero, two, or a number outside the range
        // all give the same message.
        const auto category = positional.size() == 1 ? categoryNumber(positional[0]) : std::nullopt;
        if (!category)
            return line.fail(err, QStringLiteral("needs one category number from 1 to 15"));
        const auto exportFormat = exportFormatNamed(line.parser.value(format));
        if (!exportFormat)
            return line.fail(err, QStringLiteral("--format must be csv, aiken or gift"));
        const auto files = line.files();
        if (!files) return line.noBank(err);

        const QString outputPath = line.parser.value(output);
        // Before anything is read, so that a refusal leaves even the output file alone.
        if (line.parser.isSet(output) && isCategoryFile(*files, outputPath))
            return line.fail(err,
                QStringLiteral("will not write over %1: it is a category file of the bank")
                    .arg(outputPath));

        const CategoryExport result = exportCategory(*files, *category, *exportFormat);
        if (!result.error.isEmpty()) return line.fail(err, result.error);
        // Records left out are reported on `err`, so that `out` carries only the exported text
        // when no -o is given.
        for (const QString &left : result.notExported)
            writeLine(err, left);
        // Both writers return an empty text on success and the reason otherwise.
        const QString failure = line.parser.isSet(output) ? replaceFile(outputPath, result.text)
                                                          : writeWhole(out, result.text);
        if (!failure.isEmpty())
            return line.fail(err,
                QStringLiteral("cannot write %1: %2")
                    .arg(line.parser.isSet(output) ? outputPath
                                                   : QStringLiteral("the standard output"),
                        failure));
        return result.notExported.isEmpty() ? ExitOk : ExitProblems;
    }

    // Swallows Qt's warnings while the off-screen application starts: they concern the platform,
    // which the import only measures fonts with.
    void quietStart(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtFatalMsg) qt_message_output(type, context, message);
    }

} // namespace

// Stops at the first file that fails. `parsed` keeps the entries appended before it, including a
// failing file's own entry with its parse error. If the second of three files fails to parse,
// `parsed` holds two entries and the text returned is that file's name followed by its error.
QString readImportFiles(
    const QStringList &names, std::optional<ImportFormat> givenFormat, QList<ImportFile> *parsed)
{
    for (const QString &name : names) {
        QString unreadable;
        const auto read = readOrdinaryFile(name, &unreadable);
        if (!read) return QStringLiteral("cannot read %1: %2").arg(name, unreadable);
        const QByteArray &bytes = *read;
        // A --format applies to every file. Otherwise each file's format is detected on its own,
        // so one command can import files of different formats.
        const auto fileFormat = givenFormat ? givenFormat : detectImportFormat(name, bytes);
        if (!fileFormat)
            return QStringLiteral("cannot tell the format of %1; name it with --format").arg(name);
        parsed->append(parseImportFile(*fileFormat, bytes));
        if (!parsed->constLast().error.isEmpty())
            return name + QLatin1Char(' ') + parsed->constLast().error;
    }
    return {};
}

// Reads the files with their formats always detected, then reads the bank and adds the items
// without any write. The result lists the questions that would be appended, then the skip lines
// and the dry-run summary.
QStringList importPreview(const QuestionFiles &files, int category, const QStringList &names,
    const FitCheck &fit, quint32 seed, QString *error)
{
    QList<ImportFile> parsed;
    *error = readImportFiles(names, std::nullopt, &parsed);
    if (!error->isEmpty()) return {};
    BankImport import(files, category, fit, seed);
    if (!import.readBank(error)) return {};
    for (qsizetype i = 0; i < names.size(); ++i)
        import.addItems(names[i], parsed[i].items);
    QStringList lines;
    for (const QuestionFiles::NewRecord &record : import.records()) {
        // A question with a comma is stored in double quotes, which the game does not show.
        QString question = record.texts[0];
        // The quotes are stripped only when they stand at both ends: "\"Who, what?\"" becomes Who,
        // what?. The size check keeps a lone quote character as it is.
        if (question.size() >= 2 && question.startsWith(u'"') && question.endsWith(u'"'))
            question = question.sliced(1, question.size() - 2);
        lines.append(QStringLiteral("imports: %1").arg(question));
    }
    lines += import.skipLines();
    lines.append(import.summary(true));
    return lines;
}

// A file that cannot be read and a failed importLocked both throw BankError, as does anything
// importLocked throws itself. When every question was skipped, the empty array is returned.
QByteArray importQuestions(const QuestionFiles &files, int category, const QStringList &names,
    const FitCheck &fit, quint32 seed)
{
    QList<ImportFile> parsed;
    if (const QString error = readImportFiles(names, std::nullopt, &parsed); !error.isEmpty())
        throw BankError(error);
    BankImport import(files, category, fit, seed);
    QString error;
    const bool read = import.importLocked(
        [&] {
            for (qsizetype i = 0; i < names.size(); ++i)
                import.addItems(names[i], parsed[i].items);
        },
        &error);
    if (!read) throw BankError(error);
    if (import.records().isEmpty()) return {};
    return files.recordLines(category, import.records());
}

// A command name is recognised by comparing it with each row of Commands.
bool isBankCommand(const QString &name)
{
    for (const CommandSummary &command : Commands) {
        if (name == QLatin1String(command.name)) return true;
    }
    return false;
}

QString bankCommandsHelp()
{
    // Each name is padded to 8 columns, so "check" gets three trailing spaces and the summaries
    // line up.
    QString text
        = QStringLiteral("Commands for the question bank (no display needed; each has --help):\n");
    for (const CommandSummary &command : Commands)
        text += QStringLiteral("  %1  %2\n")
                    .arg(QString::fromLatin1(command.name).leftJustified(8),
                        QLatin1String(command.summary));
    return text;
}

void applyGameLook()
{
    // One style everywhere, and one that draws buttons in the colours the game gives them.
    QApplication::setStyle(QStringLiteral("Fusion"));
    installFontSubstitutes();
}

// With only the program name, arguments.value(1) is empty and the message reads unknown command
// "".
int runBankCommand(const QStringList &arguments, QIODevice &out, QIODevice &err)
{
    const QString command = arguments.value(1);
    if (command == QLatin1String("check")) return runCheck(arguments, out, err);
    if (command == QLatin1String("import")) return runImport(arguments, out, err);
    if (command == QLatin1String("export")) return runExport(arguments, out, err);
    writeLine(err, QStringLiteral("quizora: unknown command \"%1\"").arg(command));
    return ExitFailed;
}

int runBankCommand(int &argc, char **argv)
{
    // QFile over the C standard streams. `err` is unbuffered, so its lines are written at once.
    QFile out;
    QFile err;
    out.open(stdout, QIODevice::WriteOnly);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        const QByteArray given(argv[i]);
        arguments.append(QString::fromLocal8Bit(given));
        // An argument is remembered when encoding its decoded text back with the locale does not
        // give the original bytes, meaning the locale could not represent them.
        if (arguments.constLast().toLocal8Bit() != given)
            undecodedArguments().append({ arguments.constLast().toUtf8(), given });
    }
    // Help is looked for anywhere among the arguments, because it decides which application object
    // is created.
    const bool help
        = arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"));
    // Only an import that will run needs widgets; `import --help` and the other commands get a
    // QCoreApplication.
    if (arguments.value(1) == QLatin1String("import") && !help) {
        // Nothing is shown: the texts are only measured, with the fonts the game would use.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The quiet handler covers only the construction, and the previous one is put back right
        // after.
        const QtMessageHandler previous = qInstallMessageHandler(quietStart);
        QApplication application(argc, argv);
        qInstallMessageHandler(previous);
        applyGameLook();
        // Asks reserveHeap for 256 << 20 = 268435456 bytes (256 MiB) before the import runs.
        reserveHeap(std::size_t(256) << 20);
        return runBankCommand(arguments, out, err);
    }
    QCoreApplication application(argc, argv);
    return runBankCommand(arguments, out, err);
}

} // namespace quizora
