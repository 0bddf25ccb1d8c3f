#pragma once
// Font Awesome 5 Free Solid icons drawn from the font file shipped beside the
// program (ressources/fonts/fa-solid-900.ttf, names from icons.yml).
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <stdexcept>

class Icons
{
public:
    // Colour used when a view gives none.
    static QColor defaultColour();

    // Icon by name ("fa5s.user", "fa.user" or "user"). An unknown name, or a
    // missing font, gives a null icon and the reason in *error.
    static QIcon icon(const QString &name, const QColor &colour = defaultColour(), QString *error = nullptr);
    // The same glyph rendered into a transparent size x size picture.
    static QPixmap pixmap(const QString &name, const QColor &colour, int size, QString *error = nullptr);
    static QPixmap pixmap(const QString &name, int size, QString *error = nullptr)
    {
        return pixmap(name, defaultColour(), size, error);
    }

    // For view builders, where an unknown name must stop the construction.
    static QIcon require(const QString &name, const QColor &colour = defaultColour());
    static QPixmap requirePixmap(const QString &name, const QColor &colour, int size);

    // Code point of a solid icon, 0 when unknown. Safe from any thread.
    static uint codePoint(const QString &name, QString *error = nullptr);

    // Folder holding the font and its name table.
    static QString fontsDir();
};

class UnknownIconError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
