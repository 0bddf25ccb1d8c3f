#pragma once
#include <QImage>
#include <QPixmap>

// Makes the near-white pixels of a logo fully transparent: every pixel whose
// red, green and blue are all at least 255 - tolerance gets alpha 0.
QPixmap rendre_fond_blanc_transparent(const QImage &image, int tolerance = 25);
