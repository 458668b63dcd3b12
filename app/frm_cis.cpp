// The main window's definition loading, its event bindings and its keyboard
// rules; the handlers' bodies are in the frm_cis_*.cpp files.
#include "frm_cis.h"

#include "application.h"
#include "dialogs.h"
#include "jvdragdrop.h"
#include "kv32_ini.h"
#include "resources.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QLocale>
#include <QShowEvent>
#include <QWindow>

TForm_CIS* Form_CIS = nullptr;
QString CisFilePath;

TForm_CIS::TForm_CIS(QWidget* parent) : TForm(parent) {
    InitFormResources();
    setupUi(this);
    FinishWindowDefinition(this);
    // Enter clicks "Rechercher", the default button of the definition, from
    // the fields and the result list, and a focused button itself.
    AdoptDefinedButtons();
    // A resizable window whose title bar holds the close box only.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    // The definition gives the client area; the menu bar comes on top of it.
    const QSize client = size();
    resize(client.width(), client.height() + MainMenu1->sizeHint().height());
    // The window takes any size it is given: the controls' layout imposes
    // no minimum size on it. Smaller than the controls need, the window
    // shows them at their places and sizes and cuts off what lies beyond its
    // edges (the client area keeps the minimum size of its layout).
    layout()->setSizeConstraint(QLayout::SetNoConstraint);

    JvDragDrop1 = new TJvDragDrop(this);
    JvDragDrop1->setObjectName(QStringLiteral("JvDragDrop1"));
    JvDragDrop1->setDropTarget(this);

    bindEvents();
    // The program's main window: boxes shown while none of its windows is
    // active belong to it.
    if (!ApplicationMainForm())
        SetApplicationMainForm(this);
    // Menu shortcuts come before the focused control, and every typed
    // character passes the key preview first (see eventFilter).
    qApp->installEventFilter(this);
}

TForm_CIS::~TForm_CIS() {
    if (::Form_CIS == this)
        ::Form_CIS = nullptr;
}

// ---- the base in the status bar ----

void TForm_CIS::ShowBaseCount() {
    StatusBar1->SetPanelText(0, QString::number(Base.Count()));
}

void TForm_CIS::ShowBaseDate(const QString& path) {
    StatusBar1->SetPanelText(3, BaseDateText(path));
}

QString TForm_CIS::BaseDateText(const QString& path) {
    // A file gone meanwhile has no date (0): that is the 30th of December
    // 1899, written like any other date.
    const QDate date = TDateTimeToQDate(GetFileDate(path));
    return QStringLiteral("Base de données CIS du ") +
           QLocale::system().toString(date, QLocale::ShortFormat);
}

// ---- the event bindings ----

const QList<TForm_CIS::TEventBinding>& TForm_CIS::EventBindings() {
    static const QList<TEventBinding> bindings = {
        {"Form_CIS", "OnCreate", "FormCreate"},
        {"Form_CIS", "OnShow", "FormShow"},
        {"Form_CIS", "OnClose", "FormClose"},
        {"INI_GET", "OnExecute", "INI_GETExecute"},
        {"INI_SAVE", "OnExecute", "INI_SAVEExecute"},
        {"btn_close", "OnClick", "btn_closeClick"},
        {"Quitter1", "OnClick", "Quitter1Click"},
        {"btn_Extrait", "OnClick", "btn_ExtraitClick"},
        {"btn_VIDAL", "OnClick", "btn_VIDALClick"},
        {"DGSUrgent1", "OnClick", "DGSUrgent1Click"},
        {"Edit_CIP", "OnChange", "Edit_CIPChange"},
        {"Edit_CIP", "EditLabel.OnDblClick", "Edit_CIP_SHELLURL"},
        {"mnu_DOWNLOAD", "OnClick", "mnu_DOWNLOADClick"},
        {"PAgedetlchragemntdelANSM1", "OnClick", "PAgedetlchragemntdelANSM1Click"},
        {"JvCheckListBox1", "OnClick", "JvCheckListBox1Click"},
        {"edit_AUTORISATION", "OnChange", "edit_AUTORISATIONChange"},
        {"EDIT_commecialise", "OnChange", "EDIT_commecialiseChange"},
        {"btn_copy", "OnClick", "btn_copyClick"},
        {"CopierleNom1", "OnClick", "CopierleNom1Click"},
        {"btn_SEARCH", "OnClick", "btn_SEARCHClick"},
        {"JvDragDrop1", "OnDrop", "JvDragDrop1Drop"},
        {"Form_CIS", "OnKeyPress", "FormKeyPress"},
    };
    return bindings;
}

// The controls' events are bound in the definition (its connections, in the
// order above); the window's own events are dispatched by DoCreate,
// showEvent, closeEvent and the key preview below. The drop target is no
// control of the definition, so its event is bound here; a drop reaches the
// window from the event loop, and an error that leaves its handler is shown
// in the error box. So is an error that leaves the handler of a control's
// or a menu entry's event, at the handler (see GuardHandlerConnections).
// An action's execute handler runs only when a handler executes the action,
// and its error goes to that handler.
void TForm_CIS::bindEvents() {
    connect(JvDragDrop1, &TJvDragDrop::drop, this,
            [this](const QPoint& pos, const QStringList& paths) {
                RunShowingErrors([&] {
                    JvDragDrop1Drop(pos, paths);
                    return true;
                });
            });
    for (const TEventBinding& binding : EventBindings()) {
        if (qstrcmp(binding.event, "OnExecute") == 0)
            continue;
        if (QObject* control = findChild<QObject*>(QLatin1String(binding.component)))
            GuardHandlerConnections(control, this, binding.handler);
    }
}

// ---- the window's own events ----

void TForm_CIS::DoCreate() {
    RunShowingErrors([this] {
        FormCreate();
        return true;
    });
}

void TForm_CIS::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return; // shown again by the window system (restored): not a showing
    RunShowingErrors([this] {
        FormShow();
        return true;
    });
    if (!m_shownOnce) {
        // Centred on the screen at its first showing, at the outer size that
        // creation gave it; afterwards it keeps whatever place it is given.
        m_shownOnce = true;
        m_placement.Begin(this);
    }
}

// Under a window manager that frames the window only once it is on the
// screen (X11), the frame is not known at the first showing: the window is
// placed as if it had none, and placed again as the window system tells
// more, until its place is settled (see TFirstPlacement).
bool TForm_CIS::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    m_placement.WindowEvent(this, event);
    return handled;
}

bool TForm_CIS::runCloseHandler() {
    TCloseAction action = caHide;
    FormClose(action);
    switch (action) {
    case caNone:
        return false;
    case caMinimize:
        showMinimized();
        return false;
    case caHide:
    case caFree:
        break;
    }
    return true;
}

void TForm_CIS::Close() {
    if (runCloseHandler())
        ApplicationTerminate();
}

void TForm_CIS::closeEvent(QCloseEvent* event) {
    // The program is ending already (the user's session ends, or the
    // application was told to end): no close handler, nothing written.
    if (TSessionEndGuard::SessionEnding() || ApplicationTerminated()) {
        event->accept();
        return;
    }
    bool mayClose = false;
    RunShowingErrors([&] {
        mayClose = runCloseHandler();
        return true;
    });
    if (!mayClose) {
        event->ignore();
        return;
    }
    event->accept();
    ApplicationTerminate();
}

// ---- keyboard rules ----

bool TForm_CIS::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride)
        return menuShortcutOverride(watched, static_cast<QKeyEvent*>(event));
    // A key typed in the window reaches its window-system window first,
    // before the focused control.
    if (event->type() == QEvent::KeyPress && watched && watched == windowHandle())
        return keyPreview(static_cast<QKeyEvent*>(event));
    return TForm::eventFilter(watched, event);
}

// A key that is the shortcut of one of the window's enabled menu entries or
// actions goes to the menu, whatever control has the focus: the focused
// control is not asked first (a line edit would take Ctrl+C for its own
// copy).
bool TForm_CIS::menuShortcutOverride(QObject* receiver, QKeyEvent* event) {
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    if (!widget || widget->window() != this)
        return false;
    const QKeySequence pressed(
        QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())));
    for (const QAction* action : findChildren<QAction*>()) {
        if (!action->isEnabled() || action->isSeparator())
            continue;
        if (action->shortcuts().contains(pressed)) {
            event->ignore();
            return true;
        }
    }
    return false;
}

// Every character typed in the window reaches FormKeyPress before the
// control that has the focus. The handler may consume the character (set it
// to 0) or change it; an error it raises is shown, and the character goes
// no further. While the menu has the keyboard the keys are the menu's: Esc
// then steps out of the menu and clears nothing.
bool TForm_CIS::keyPreview(QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty() || MenuHasKeyboard())
        return false;
    QChar key = text.front();
    const QChar typed = key;
    const bool handled = RunShowingErrors([&] {
        FormKeyPress(key);
        return true;
    });
    if (!handled || key.isNull())
        return true;
    if (key == typed)
        return false;
    // Another character in place of the one typed.
    if (QWidget* target = focusWidget()) {
        QKeyEvent replaced(QEvent::KeyPress, 0, event->modifiers(), QString(key),
                           event->isAutoRepeat());
        QCoreApplication::sendEvent(target, &replaced);
    }
    return true;
}
