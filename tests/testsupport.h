#pragma once

#include "core/bank/questionfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <initializer_list>

// A private bank folder for one test: points the user's data location at a temporary folder,
// so that the default question files are the files in it.
class TestBank
{
public:
    TestBank()
    {
        qputenv("XDG_DATA_HOME", m_dir.path().toLocal8Bit());
        QDir().mkpath(files().folder());
    }
    QString folder() const { return files().folder(); }
    static quizora::QuestionFiles files() { return quizora::QuestionFiles(); }
    static QString path(int n) { return files().categoryPath(n); }

    // Writes category file n with exactly these bytes.
    void write(int n, const QByteArray &bytes) const
    {
        QFile file(path(n));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    QByteArray read(int n) const
    {
        QFile file(path(n));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // One well-formed record: marker, question, four answers, key; CR LF line ends.
    static QByteArray record(
        const QByteArray &question, std::initializer_list<QByteArray> answers, int key)
    {
        QByteArray out = "*\r\n" + question + "\r\n";
        for (const QByteArray &a : answers)
            out += a + "\r\n";
        return out + QByteArray::number(key) + "\r\n";
    }
    // Fills every category file with `records` records whose question names the file.
    void fillAll(int records = 1, int key = 1) const
    {
        for (int n = 1; n <= quizora::CategoryCount; ++n) {
            QByteArray bytes;
            for (int r = 1; r <= records; ++r)
                bytes += record(
                    "Question " + QByteArray::number(n) + "." + QByteArray::number(r) + "?",
                    { "Alpha", "Bravo", "Charlie", "Delta" }, key);
            write(n, bytes);
        }
    }

private:
    QTemporaryDir m_dir;
};

// One well-formed record with the answers Alpha to Delta.
inline QByteArray record(const QByteArray &question, int key = 1)
{
    return TestBank::record(question, { "Alpha", "Bravo", "Charlie", "Delta" }, key);
}

// A bank in a temporary folder of its own, for code that is handed its folder.
class FolderBank
{
public:
    quizora::QuestionFiles files() const
    {
        return quizora::QuestionFiles(m_dir.path() + QLatin1Char('/'));
    }
    // Writes category file n with exactly these bytes.
    void write(int n, const QByteArray &bytes) const
    {
        QFile file(files().categoryPath(n));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    QByteArray read(int n) const
    {
        QFile file(files().categoryPath(n));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};
