/*
 * Reads style definitions from JSON files in a folder and applies one to the whole application.
 * The folder and the name of the last applied style are function-local statics shared by every
 * call. Each lookup lists the folder's .json files in name order and parses every one again
 * through readDefinition, which yields nothing for a file it cannot use. TrySetStyle then sets the
 * base style, the palette and the style sheet on the application.
 */
#include "stylemanager.h"

#include "dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QStyle>
#include <QStyleFactory>

namespace {
QString& styleFolder() {
    static QString folder = QStringLiteral(":/styles");
    return folder;
}
QString& activeStyle() {
    static QString name;
    return name;
}

void readColors(const QJsonObject& colors, QPalette::ColorGroup group, QPalette& palette) {
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    for (auto it = colors.begin(); it != colors.end(); ++it) {
        bool known = false;
        // Keys are matched against the QPalette::ColorRole names, such as Window; unknown keys are
        // skipped, which also skips the nested disabled object during the all-groups pass.
        const int role = roles.keyToValue(it.key().toLatin1().constData(), &known);
        const QColor color = QColor::fromString(it.value().toString());
        if (!known || !color.isValid())
            continue;
        if (group == QPalette::All)
            palette.setColor(QPalette::ColorRole(role), color);
        else
            palette.setColor(group, QPalette::ColorRole(role), color);
    }
}
} // namespace

QString TStyleManager::StyleFolder() {
    return styleFolder();
}

void TStyleManager::SetStyleFolder(const QString& folder) {
    styleFolder() = folder;
}

std::optional<TStyleDefinition> TStyleManager::readDefinition(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    TStyleDefinition style;
    style.name = root.value(QLatin1String("name")).toString();
    if (style.name.isEmpty())
        return std::nullopt;
    // A missing base gives Fusion.
    style.baseStyle = root.value(QLatin1String("base")).toString(QStringLiteral("Fusion"));

    QStyle* base = QStyleFactory::create(style.baseStyle);
    // An unknown base style name starts from the application's current palette instead.
    style.palette = base ? base->standardPalette() : QApplication::palette();
    delete base;
    const QJsonObject colors = root.value(QLatin1String("palette")).toObject();
    // The disabled group is read after the all-groups pass so that its colours are not
    // overwritten.
    readColors(colors, QPalette::All, style.palette);
    readColors(colors.value(QLatin1String("disabled")).toObject(), QPalette::Disabled,
               style.palette);

    const QString sheet = root.value(QLatin1String("styleSheet")).toString();
    if (!sheet.isEmpty()) {
        // The sheet is named relative to the definition's own folder; an unreadable sheet rejects
        // the whole definition.
        QFile sheetFile(QFileInfo(path).dir().filePath(sheet));
        if (!sheetFile.open(QIODevice::ReadOnly))
            return std::nullopt;
        style.styleSheet = QString::fromUtf8(sheetFile.readAll());
    }
    return style;
}

QStringList TStyleManager::StyleNames() {
    QStringList names;
    const QDir folder(styleFolder());
    for (const QString& entry :
         folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        if (const auto style = readDefinition(folder.filePath(entry)))
            names.append(style->name);
    return names;
}

std::optional<TStyleDefinition> TStyleManager::FindStyle(const QString& name) {
    const QDir folder(styleFolder());
    for (const QString& entry :
         folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        auto style = readDefinition(folder.filePath(entry));
        // With two files giving the same name, the first in file-name order wins.
        if (style && style->name.compare(name, Qt::CaseInsensitive) == 0)
            return style;
    }
    return std::nullopt;
}

bool TStyleManager::TrySetStyle(const QString& name, bool showErrorBox) {
    const auto style = FindStyle(name);
    if (!style) {
        if (showErrorBox) {
            TDialogRequest request;
            request.type = TMsgDlgType::mtError;
            request.caption = QStringLiteral("Erreur");
            request.text = QStringLiteral("Style '%1' non trouvé").arg(name);
            request.buttons = {{QStringLiteral("&Fermer"), mrClose}};
            request.escapeResult = mrClose;
            ShowDialog(request);
        }
        return false;
    }
    // When the base style cannot be created, the current widget style stays but the palette and
    // sheet are still applied.
    if (QStyle* base = QStyleFactory::create(style->baseStyle))
        QApplication::setStyle(base);
    QApplication::setPalette(style->palette);
    // Fonts and palettes that windows set keep reaching their children
    // under the style sheet.
    QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles, true);
    // An empty styleSheet clears any sheet left by the previous style.
    qApp->setStyleSheet(style->styleSheet);
    // The definition's spelling is stored, not the one asked for: asking for dark finds a style
    // named Dark and records Dark.
    activeStyle() = style->name;
    return true;
}

QString TStyleManager::ActiveStyleName() {
    return activeStyle();
}
