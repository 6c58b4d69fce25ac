/*
 * Checks how TProfileFile.ReadString reads an ini file. Section and key match in full and without
 * regard to case, blanks around keys and values are dropped, and double quotes around a value are
 * removed while the blanks inside stay. Values are cut to 2047 characters, only the first matching
 * section and key count, and lines before any section or starting with ; are ignored. Each row
 * writes its bytes to a fresh firmen.ini and reads one key with the default <default>, so that
 * result means "not found". UTF-8, with or without a byte-order mark, is decoded as such, and the
 * Latin-1 row is decoded as Latin-1.
 */
#include "platform/ProfileFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TstProfileFile : public QObject
{
    Q_OBJECT

private slots:
    void readString_data();
    void readString();
    void missingFile();
};

void TstProfileFile::readString_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Port= is present with an empty value, so it reads as an empty string rather than the
    // default.
    const QByteArray basic = "[Connection1]\r\nDatenPfad=D:\\Daten\\,alt\r\nText = Firma Eins \r\nPort=\r\n";
    QTest::newRow("backslashes and commas kept") << basic << "CONNECTION1" << "DatenPfad" << "D:\\Daten\\,alt";
    QTest::newRow("section and key in any case") << basic << "connection1" << "DATENPFAD" << "D:\\Daten\\,alt";
    QTest::newRow("blanks around key and value dropped") << basic << "CONNECTION1" << "text" << "Firma Eins";
    QTest::newRow("present empty value is empty") << basic << "CONNECTION1" << "Port" << "";
    QTest::newRow("missing key gives default") << basic << "CONNECTION1" << "Server" << "<default>";
    QTest::newRow("missing section gives default") << basic << "CONNECTION2" << "Text" << "<default>";
    // [CONNECTION10] starts with the wanted name, but the section name must match in full.
    QTest::newRow("section prefix is not the section")
        << QByteArray("[CONNECTION10]\nText=Zehn\n") << "CONNECTION1" << "Text" << "<default>";
    QTest::newRow("value in quotes")
        << QByteArray("[A]\nText=\" Firma \"\nOther='x'\n") << "A" << "Text" << " Firma ";
    QTest::newRow("lone quote stays") << QByteArray("[A]\nText=\"Firma\n") << "A" << "Text" << "\"Firma";
    // 3000 characters come back as their first 2047.
    QTest::newRow("value cut to 2047 characters")
        << QByteArray("[A]\nText=" + QByteArray(3000, 'x') + "\n") << "A" << "Text" << QString(2047, u'x');
    // [a] matches the same name without regard to case but is never read, so its Port is not
    // found.
    QTest::newRow("first of two sections counts")
        << QByteArray("[A]\nText=eins\n[a]\nText=zwei\nPort=1\n") << "A" << "Port" << "<default>";
    QTest::newRow("first of two keys counts") << QByteArray("[A]\nText=eins\ntext=zwei\n") << "A" << "Text" << "eins";
    QTest::newRow("equals sign in value") << QByteArray("[A]\nText=a=b\n") << "A" << "Text" << "a=b";
    QTest::newRow("keys before any section ignored") << QByteArray("Text=frei\n[A]\n") << "A" << "Text" << "<default>";
    QTest::newRow("comment line ignored") << QByteArray("[A]\n;Text=alt\n") << "A" << "Text" << "<default>";
    QTest::newRow("Latin-1 file") << QByteArray("[A]\nText=M\xfcller\n") << "A" << "Text" << QStringLiteral("Müller");
    QTest::newRow("UTF-8 file") << QByteArray("[A]\nText=M\xc3\xbcller\n") << "A" << "Text" << QStringLiteral("Müller");
    QTest::newRow("UTF-8 file with byte-order mark")
        << QByteArray("\xef\xbb\xbf[A]\nText=M\xc3\xbcller\n") << "A" << "Text" << QStringLiteral("Müller");
}

void TstProfileFile::readString()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("firmen.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    // ReadString is called on a const object, so reading does not change it.
    const TProfileFile ini(file.fileName());
    QCOMPARE(ini.ReadString(section, key, QStringLiteral("<default>")), expected);
}

// A file that does not exist gives the default for every key, without an error.
void TstProfileFile::missingFile()
{
    QTemporaryDir dir;
    const TProfileFile ini(dir.filePath(QStringLiteral("firmen.ini")));
    QCOMPARE(ini.ReadString(QStringLiteral("CONNECTION1"), QStringLiteral("Port"), QStringLiteral("3050")),
             QStringLiteral("3050"));
}

QTEST_GUILESS_MAIN(TstProfileFile)
#include "tst_profilefile.moc"
