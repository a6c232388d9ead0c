// Bytes through QString and back: the windows may show any text, and
// must hand back exactly the bytes they were given.
#include "qt_base/text_codec.h"

#include <QTest>
#include <string>

#include "qt_test_main.h"

using wexpan::ToBytes;
using wexpan::ToQString;

namespace {

// Appends raw UTF-16 units one at a time, so rows can hold NUL and lone surrogates that a string
// literal could not.
QString Units(std::initializer_list<char16_t> units) {
  QString text;
  for (char16_t u : units) text += QChar(u);
  return text;
}

QByteArray Bytes(const std::string& text) { return QByteArray::fromStdString(text); }

}  // namespace

class TextCodecTest : public QObject {
  Q_OBJECT

 private slots:
  // Each shown column is what ToQString must give. Valid UTF-8 decodes normally, with four-byte
  // sequences becoming a surrogate pair. Each byte outside valid UTF-8 becomes the single unit
  // 0xDC00 plus the byte, so E9 becomes DCE9.
  void decodesAndRoundTrips_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ascii with CR LF, NUL and tab")
        << QByteArray("a\r\nb\0c\td", 8) << Units({u'a', u'\r', u'\n', u'b', 0, u'c', u'\t', u'd'});
    QTest::newRow("two, three and four byte UTF-8")
        << QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80")
        << Units({0xE9, 0x20AC, 0xD83D, 0xDE00});
    QTest::newRow("a Latin-1 byte alone")
        << QByteArray("caf\xe9") << Units({u'c', u'a', u'f', 0xDCE9});
    // A cut-off sequence is not shown as one bad character: E2 and 82 each get their own unit.
    QTest::newRow("sequence cut off at the end")
        << QByteArray("\xe2\x82") << Units({0xDCE2, 0xDC82});
    QTest::newRow("sequence cut off by ASCII")
        << QByteArray("\xe2\x82x") << Units({0xDCE2, 0xDC82, u'x'});
    // Overlong forms, encoded surrogates and values past U+10FFFF count as invalid, one unit per
    // byte.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << Units({0xDCC0, 0xDCAF});
    QTest::newRow("overlong three bytes")
        << QByteArray("\xe0\x80\xaf") << Units({0xDCE0, 0xDC80, 0xDCAF});
    QTest::newRow("encoded surrogate")
        << QByteArray("\xed\xa0\x80") << Units({0xDCED, 0xDCA0, 0xDC80});
    QTest::newRow("past U+10FFFF")
        << QByteArray("\xf4\x90\x80\x80") << Units({0xDCF4, 0xDC90, 0xDC80, 0xDC80});
    QTest::newRow("lone continuation byte") << QByteArray("a\x80z") << Units({u'a', 0xDC80, u'z'});
    QTest::newRow("bytes FE and FF") << QByteArray("\xfe\xff") << Units({0xDCFE, 0xDCFF});
  }

  // Checks the decoding and then the round trip of that decoding back to the same bytes.
  void decodesAndRoundTrips() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const std::string original = bytes.toStdString();
    QCOMPARE(ToQString(original), shown);
    QCOMPARE(Bytes(ToBytes(ToQString(original))), bytes);
  }

  // Every byte value, alone and after every lead byte: whatever mix of valid
  // and broken UTF-8 a file holds comes back unchanged.
  void everyBytePairRoundTrips() {
    // For each lead byte, builds 256 groups of lead, b, E2, 82, which is 1024 bytes. This puts
    // every pair next to a broken sequence on both sides.
    for (int lead = 0; lead < 256; ++lead) {
      std::string text;
      for (int b = 0; b < 256; ++b) {
        text += static_cast<char>(lead);
        text += static_cast<char>(b);
        text += "\xe2\x82";  // an unfinished sequence between each pair
      }
      const std::string back = ToBytes(ToQString(text));
      QVERIFY2(back == text, qPrintable(QStringLiteral("lead byte %1").arg(lead)));
    }
  }

  void encodesTypedText_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("euro sign") << QStringLiteral("\u20ac") << QByteArray("\xe2\x82\xac");
    QTest::newRow("emoji") << Units({0xD83D, 0xDE00}) << QByteArray("\xf0\x9f\x98\x80");
    // UTF-8 cannot hold a lone surrogate that stands for no byte.
    QTest::newRow("lone high surrogate") << Units({u'a', 0xD83D}) << QByteArray("a\xef\xbf\xbd");
    // 0xDC41 lies below the DC80 to DCFF units that the rows above give for stray bytes. It stands
    // for no byte and is encoded as U+FFFD, EF BF BD.
    QTest::newRow("lone low surrogate below the byte range")
        << Units({0xDC41}) << QByteArray("\xef\xbf\xbd");
  }

  void encodesTypedText() {
    QFETCH(QString, typed);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Bytes(ToBytes(typed)), bytes);
  }
};

WEXPAN_QTEST_CLASS(TextCodecTest)
#include "text_codec_test.moc"
