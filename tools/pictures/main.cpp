// Draws the game's pictures into the folder given as the only argument:
//
//     mj_pictures <output-dir>
//
// The output is the same byte for byte on every run, so the committed files in assets/
// can be checked against a fresh run.

#include "icon.h"
#include "pictures.h"

#include <exception>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: mj_pictures <output-dir>\n";
        return 2;
    }
    try {
        const std::filesystem::path dir = argv[1];
        std::filesystem::create_directories(dir);
        pictures::drawBackground().writeBmp(dir / "background.bmp");
        pictures::drawFigure().writeBmp(dir / "figure.bmp");
        pictures::drawFlame().writeBmp(dir / "flame.bmp");
        pictures::drawMonster().writeBmp(dir / "monster.bmp");
        const auto icon = (dir / "icon.png").string();
        if (!pictures::drawIcon().save(QString::fromStdString(icon), "PNG")) {
            std::cerr << "mj_pictures: cannot write " << icon << '\n';
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "mj_pictures: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
