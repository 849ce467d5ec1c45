// The player: a man in a red shirt walking to the right, a backpack on his back and a
// flame gun held out at shoulder height. The beam is pinned 70 pixels right of and 20
// below the picture's top-left corner, so the barrel runs along rows 23 to 26 and its
// muzzle touches the right edge; the beam then comes straight out of it.

#include "tools/pictures/pictures.h"

namespace pictures {
namespace {

constexpr int kFigureWidth = 76;
constexpr int kFigureHeight = 121;

constexpr Rgb kSkin{255, 150, 70};
constexpr Rgb kSkinShade{205, 100, 40};
constexpr Rgb kEye{0, 70, 255};
constexpr Rgb kShirt{220, 16, 16};
constexpr Rgb kShirtShade{150, 0, 0};
constexpr Rgb kTrousers{30, 70, 210};
constexpr Rgb kTrousersShade{15, 40, 140};
constexpr Rgb kMetal{80, 80, 88};
constexpr Rgb kSole{60, 60, 60};

void drawBackpack(Canvas& c) {
    // The ring to hang it by, its hole left open.
    c.fillEllipse(16.5, 20.5, 3.5, 3.5, kBlack);
    c.fillEllipse(16.5, 20.5, 1.5, 1.5, kWhite);
    // A rounded bag behind the shoulders.
    c.fillPolygon({{10, 27}, {13, 23}, {24, 23}, {27, 26}, {27, 55}, {24, 59}, {12, 59}, {9, 55}},
                  kBlack);
    // A pocket and a seam catch a little light so the bag does not read as a hole.
    c.stroke({{12.5, 27.5}, {12.5, 54.5}}, 1, kMetal);
    c.stroke({{13.5, 40.5}, {21.5, 40.5}, {21.5, 52.5}, {13.5, 52.5}}, 1, kMetal);
}

void drawLegs(Canvas& c) {
    // The far leg swings back and is a shade darker.
    c.fillPolygon(
        {{25, 58}, {37, 58}, {36, 70}, {27, 92}, {23, 109}, {15, 108}, {20, 90}, {25, 72}},
        kTrousersShade);
    // The near leg steps forward, bending a little at the knee.
    c.fillPolygon({{26, 58},
                   {45, 58},
                   {46, 68},
                   {47, 84},
                   {54, 108},
                   {46, 110},
                   {39, 87},
                   {33, 72},
                   {27, 66}},
                  kTrousers);
    c.stroke({{41.5, 64.5}, {42.5, 80.5}, {48.5, 104.5}}, 1, kTrousersShade);
    // Shoes: toes forward; the back foot rolls onto its toes.
    c.fillPolygon({{44, 108}, {55, 107}, {62, 112}, {62, 117}, {44, 117}}, kBlack);
    c.fillRect(44, 117, 19, 2, kSole);
    c.fillPolygon({{13, 106}, {24, 107}, {29, 112}, {28, 116}, {12, 113}}, kBlack);
    c.stroke({{12.5, 113.5}, {28.5, 116.5}}, 1, kSole);
}

void drawBody(Canvas& c) {
    // Shirt, with the back in shade.
    c.fillPolygon({{27, 22}, {40, 21}, {45, 26}, {46, 40}, {45, 59}, {26, 59}, {25, 40}, {25, 27}},
                  kShirt);
    c.fillPolygon({{25, 27}, {28, 24}, {29, 59}, {26, 59}, {25, 40}}, kShirtShade);
    // Backpack straps: one over the shoulder and down across the chest, one round the
    // chest, and the belt.
    c.stroke({{27.5, 24.5}, {36.5, 23.5}, {42.5, 30.5}, {43.5, 46.5}, {39.5, 55.5}}, 3, kBlack);
    c.stroke({{26.5, 41.5}, {43.5, 41.5}}, 2, kBlack);
    c.fillRect(25, 55, 21, 4, kBlack);
    c.fillRect(38, 56, 4, 2, kMetal); // buckle
}

void drawHead(Canvas& c) {
    c.fillRect(33, 17, 7, 7, kSkinShade); // neck
    c.fillEllipse(37.0, 11.0, 8.5, 10.0, kSkin);
    // Nose and chin stand out of the face's outline.
    c.fillPolygon({{44, 8}, {48, 13}, {44, 14}}, kSkin);
    c.fillPolygon({{40, 17}, {45, 17}, {43, 21}, {38, 21}}, kSkin);
    c.set(47, 13, kSkinShade);
    c.fillRect(41, 17, 3, 1, kSkinShade); // mouth
    // Hair over the top and the back of the head, down to the nape.
    c.fillPolygon({{46, 6},
                   {43, 1},
                   {36, 0},
                   {30, 1},
                   {27, 5},
                   {27, 14},
                   {29, 19},
                   {33, 19},
                   {33, 13},
                   {36, 9},
                   {41, 7}},
                  kBlack);
    c.fillRect(34, 10, 2, 4, kSkin); // ear
    c.set(35, 11, kSkinShade);
    c.set(35, 12, kSkinShade);
    // Eye with brow.
    c.fillRect(41, 9, 2, 2, kEye);
    c.set(42, 9, kBlack);
    c.fillRect(40, 7, 4, 1, kBlack);
}

void drawGun(Canvas& c) {
    // Stock against the shoulder, receiver, and the barrel to the muzzle at the edge.
    c.fillPolygon({{37, 23}, {46, 21}, {46, 29}, {38, 30}}, kBlack);
    c.fillRect(46, 20, 17, 8, kBlack);
    c.fillRect(62, 23, 14, 4, kBlack);
    c.fillRect(71, 22, 5, 6, kBlack); // muzzle collar
    // Grip, trigger and its guard; the guard's hole stays open.
    c.fillPolygon({{50, 27}, {56, 27}, {55, 36}, {50, 36}}, kBlack);
    c.fillRect(56, 28, 5, 1, kBlack);
    c.fillRect(60, 28, 1, 4, kBlack);
    c.fillRect(56, 31, 5, 1, kBlack);
    c.fillRect(57, 29, 3, 2, kWhite);
    c.set(57, 29, kBlack); // trigger
    // Fuel pipe under the barrel.
    c.fillRect(61, 27, 9, 2, kBlack);
    // A little light along the top so it reads as metal.
    c.stroke({{47.5, 21.5}, {61.5, 21.5}}, 1, kMetal);
    c.stroke({{63.5, 23.5}, {70.5, 23.5}}, 1, kMetal);
    c.fillRect(48, 23, 2, 2, kMetal);
}

void drawArm(Canvas& c) {
    // Upper arm in the sleeve, forearm bare, the hand round the grip.
    // The sleeve gets a dark rim so the arm stands out against the shirt behind it.
    c.stroke({{33.5, 28.5}, {42.5, 29.5}}, 9, kShirtShade);
    c.stroke({{33.5, 28.5}, {42.5, 29.0}}, 6.5, kShirt);
    c.stroke({{45.5, 30.5}, {50.5, 30.5}}, 5, kSkin);
    c.fillEllipse(52.5, 31.0, 3.5, 3.6, kSkin);
    c.fillRect(50, 33, 5, 1, kSkinShade); // knuckles
    c.set(49, 30, kSkinShade);
}

} // namespace

Canvas drawFigure() {
    Canvas c(kFigureWidth, kFigureHeight, kWhite);
    drawBackpack(c);
    drawLegs(c);
    drawBody(c);
    drawHead(c);
    drawGun(c);
    drawArm(c);
    return c;
}

} // namespace pictures
