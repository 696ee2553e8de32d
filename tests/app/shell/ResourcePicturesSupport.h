// The pictures of the program's resource bundle as the tests see them: the
// icon that each action of the menus and toolbars names, the toolbars'
// pictures from left to right, and the loading and comparing of pictures.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <cstddef>

namespace respictures {

struct ActionPicture {
    const char* text;  // the action's menu text
    const char* path;  // the resource path of its icon
};

// Every action that has an icon, menu by menu, then the View and Navigate
// toolbars.
extern const ActionPicture kActionPictures[];
extern const size_t kActionPictureCount;

// The pictures of the six toolbars, from the left of tbFile to the right of
// tbNavigate.
extern const char* const kToolbarPictures[];
extern const size_t kToolbarPictureCount;

// A resource picture as 32-bit ARGB; null when the resource is missing.
// Registers the program's resources on first use.
QImage LoadPicture(const QString& path);

// The picture with "@2x" before its ".png".
QString DoubleScalePath(const QString& path);

// How many pixels of two pictures of one size differ; every pixel when the
// sizes differ.
int DifferingPixels(const QImage& a, const QImage& b);

// The picture laid over a plain background.
QImage OverBackground(const QImage& picture, const QColor& background);

}  // namespace respictures
