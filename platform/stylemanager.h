// The visual styles carried in the program, applied by name.
//
// A style is a definition file (JSON) in the style folder (":/styles" unless
// told otherwise):
//   { "name": "...",            the name the style is asked for by
//     "base": "Fusion",         the widget style it is drawn with
//     "palette": { "Window": "#rrggbb", ..., "disabled": { ... } },
//     "styleSheet": "file.qss" } a style sheet beside the definition
// Applying a style sets the base style, the palette and the style sheet on
// the application: every window created afterwards has it, and windows
// already shown take it when they next repaint.
#pragma once

#include <QPalette>
#include <QString>
#include <QStringList>
#include <optional>

struct TStyleDefinition {
    QString name;
    QString baseStyle;
    QPalette palette;
    QString styleSheet;
};

class TStyleManager {
public:
    static QString StyleFolder();
    static void SetStyleFolder(const QString& folder);

    // The names of the styles found in the style folder.
    static QStringList StyleNames();
    // The style of that name, the letter case not counting.
    static std::optional<TStyleDefinition> FindStyle(const QString& name);

    // Applies the named style (the letter case not counting) and returns
    // true; returns false when there is none of that name, after an error
    // box "Style '<name>' non trouvé" when showErrorBox is true.
    static bool TrySetStyle(const QString& name, bool showErrorBox = true);
    // The name of the style applied last; empty while the system's look
    // is on.
    static QString ActiveStyleName();

private:
    static std::optional<TStyleDefinition> readDefinition(const QString& path);
};
