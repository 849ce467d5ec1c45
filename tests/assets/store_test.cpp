// What mj_store builds into the programs, held against Qt's own readers of the same files:
// the tool decodes the pictures itself (it runs where no window system is), so a fault in
// its PNG reader or its icon writer would otherwise show only as a wrong icon. And the
// colour key and the premultiplication it applies, against Qt's.

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <string>
#include <vector>

#include "shell/colour_key.h"
#include "shell/stored_pictures.h"

namespace {

const QString kAssets = QStringLiteral(MJ_ASSETS_DIR);

TEST(StoredPictures, IconIsThePngAsQtReadsIt) {
    const QImage png(kAssets + QStringLiteral("/icon.png"));
    ASSERT_FALSE(png.isNull());
    const mj::stored::Picture* icon = mj::stored::Find("icon.png", mj::stored::Form::AsStored);
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->pixels, mj::stored::Pixels::Argb32);
    const QImage stored(icon->bits, icon->width, icon->height, icon->width * 4,
                        QImage::Format_ARGB32);
    EXPECT_EQ(stored, png.convertToFormat(QImage::Format_ARGB32));
}

TEST(StoredIcon, EveryEntryReadsAndTheLargestIsThePng) {
    const std::string ico = std::string(MJ_STORE_OUT) + "/icon_test.ico";
    const std::string command = std::string(MJ_STORE) + " icon " + MJ_ASSETS_DIR "/icon.png " + ico;
    ASSERT_EQ(std::system(command.c_str()), 0);
    QImageReader reader(QString::fromStdString(ico), "ico");
    std::vector<int> sizes;
    do {
        const QImage entry = reader.read();
        ASSERT_FALSE(entry.isNull()) << reader.errorString().toStdString();
        ASSERT_EQ(entry.width(), entry.height());
        sizes.push_back(entry.width());
        if (entry.width() == 64) {
            // Premultiplied: what an unseen pixel's colour is, each reader says its own way.
            const QImage png(kAssets + QStringLiteral("/icon.png"));
            EXPECT_EQ(entry.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                      png.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
    } while (reader.jumpToNextImage());
    EXPECT_EQ(sizes, (std::vector<int>{64, 48, 32, 24, 16}));
}

TEST(ColourKey, KeysExactlyTheBottomLeftColourWhateverItsAlpha) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> in; // 2 x 2, bottom-left is in[2]
        std::vector<std::uint32_t> out;
    };
    const Case cases[] = {
        {"the key colour anywhere goes",
         {0xFF102030, 0xFF405060, 0xFF102030, 0xFF102030},
         {0, 0xFF405060, 0, 0}},
        {"one step off the key stays",
         {0xFF102031, 0xFF112030, 0xFF102030, 0xFF102130},
         {0xFF102031, 0xFF112030, 0, 0xFF102130}},
        {"alpha is no part of the colour",
         {0x00102030, 0x80102030, 0xFF102030, 0x80405060},
         {0, 0, 0, 0x80405060}},
        {"the top-left is not the key",
         {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000},
         {0xFF000000, 0, 0, 0xFF000000}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> p = c.in;
        mj::KeyOnBottomLeft(p.data(), 2, 2);
        EXPECT_EQ(p, c.out) << c.what;
    }
}

TEST(ColourKey, PremultipliesAsQtDoes) {
    // Every alpha with every channel value, each channel in another place of the word.
    QImage straight(256, 256, QImage::Format_ARGB32);
    for (int a = 0; a < 256; ++a) {
        for (int c = 0; c < 256; ++c) {
            straight.setPixel(c, a, qRgba(c, 255 - c, (c * 7) & 255, a));
        }
    }
    const QImage expected = straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage ours = straight.copy();
    mj::Premultiply(reinterpret_cast<std::uint32_t*>(ours.bits()),
                    static_cast<std::size_t>(ours.width()) *
                        static_cast<std::size_t>(ours.height()));
    ours.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(ours, expected);
}

} // namespace
