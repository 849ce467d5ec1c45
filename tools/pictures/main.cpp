// Draws the game's pictures into the folder given as the only argument, or the icon alone
// at one size into one file (for the desktop's icon theme):
//
//     mj_pictures <output-dir>
//     mj_pictures --icon <size> <file.png>
//
// The output is the same byte for byte on every run, so the committed files in assets/
// can be checked against a fresh run.

#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include "tools/pictures/icon.h"
#include "tools/pictures/pictures.h"

namespace {

bool saveIcon(int size, const std::string& file) {
    if (!pictures::drawIcon(size).save(QString::fromStdString(file), "PNG")) {
        std::cerr << "mj_pictures: cannot write " << file << '\n';
        return false;
    }
    return true;
}

int usage() {
    std::cerr << "usage: mj_pictures <output-dir>\n"
                 "       mj_pictures --icon <size> <file.png>\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 4 && std::string(argv[1]) == "--icon") {
            std::size_t used = 0;
            const int size = std::stoi(argv[2], &used);
            if (used != std::string(argv[2]).size() || size < 1 || size > 1024) {
                return usage();
            }
            return saveIcon(size, argv[3]) ? 0 : 1;
        }
        if (argc != 2) {
            return usage();
        }
        const std::filesystem::path dir = argv[1];
        std::filesystem::create_directories(dir);
        pictures::drawBackground().writeBmp(dir / "background.bmp");
        pictures::drawFigure().writeBmp(dir / "figure.bmp");
        pictures::drawFlame().writeBmp(dir / "flame.bmp");
        pictures::drawMonster().writeBmp(dir / "monster.bmp");
        return saveIcon(pictures::kIconSize, (dir / "icon.png").string()) ? 0 : 1;
    } catch (const std::invalid_argument&) {
        return usage();
    } catch (const std::exception& e) {
        std::cerr << "mj_pictures: " << e.what() << '\n';
        return 1;
    }
}
