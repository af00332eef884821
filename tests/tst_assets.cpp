#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>
#include <QTest>

// The embedded cue sounds must be the plain 8-bit PCM files the game was made with, and the
// title picture must load and actually draw.
class TestAssets : public QObject
{
    Q_OBJECT

private:
    static QByteArray resource(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static quint16 word(const QByteArray &bytes, int at)
    {
        return qFromLittleEndian<quint16>(bytes.constData() + at);
    }
    static quint32 dword(const QByteArray &bytes, int at)
    {
        return qFromLittleEndian<quint32>(bytes.constData() + at);
    }

private slots:
    void soundHeader_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("dataSize");
        QTest::newRow("start fanfare") << ":/sounds/start-fanfare.wav" << 2 << 90728;
        QTest::newRow("milestone") << ":/sounds/milestone.wav" << 2 << 127448;
        QTest::newRow("closing theme") << ":/sounds/closing-theme.wav" << 2 << 629552;
        QTest::newRow("reveal blip") << ":/sounds/reveal-blip.wav" << 1 << 2542;
    }

    void soundHeader()
    {
        QFETCH(QString, path);
        QFETCH(int, channels);
        QFETCH(int, dataSize);
        const QByteArray wav = resource(path);
        QCOMPARE(wav.size(), 44 + dataSize);
        QCOMPARE(wav.mid(0, 4), QByteArray("RIFF"));
        QCOMPARE(dword(wav, 4), quint32(36 + dataSize));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(dword(wav, 16), 16u);
        QCOMPARE(word(wav, 20), 1u); // PCM
        QCOMPARE(word(wav, 22), quint16(channels));
        QCOMPARE(dword(wav, 24), 11025u);
        QCOMPARE(dword(wav, 28), quint32(11025 * channels));
        QCOMPARE(word(wav, 32), quint16(channels));
        QCOMPARE(word(wav, 34), 8u);
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        QCOMPARE(dword(wav, 40), quint32(dataSize));
    }

    void soundSamples_data() { soundHeader_data(); }

    // Audible but not clipped, and starting and ending at rest so playback does not click.
    void soundSamples()
    {
        QFETCH(QString, path);
        QFETCH(int, channels);
        const QByteArray samples = resource(path).mid(44);
        QVERIFY(!samples.isEmpty());

        int peak = 0;
        for (char c : samples)
            peak = std::max(peak, std::abs(static_cast<quint8>(c) - 128));
        QVERIFY2(peak >= 20 && peak <= 120, qPrintable(QString::number(peak)));

        const int edge = 16 * channels;
        for (int i = 0; i < edge; ++i) {
            QVERIFY(std::abs(static_cast<quint8>(samples.at(i)) - 128) <= 2);
            QVERIFY(std::abs(static_cast<quint8>(samples.at(samples.size() - 1 - i)) - 128) <= 2);
        }
    }

    // The picture is stretched to a small portrait box; at that size the red letters must
    // still cover a good part of it (an unsupported feature would leave it blank or black).
    void titlePicture()
    {
        QSvgRenderer renderer(QStringLiteral(":/title.svg"));
        QVERIFY(renderer.isValid());

        QImage image(113, 129, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();

        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() == 255 && c.red() > 150 && c.green() < 80 && c.blue() < 80) ++red;
            }
        QVERIFY2(red > image.width() * image.height() / 5, qPrintable(QString::number(red)));
    }
};

QTEST_GUILESS_MAIN(TestAssets)
#include "tst_assets.moc"
