/*
 * Builds a player window inside a throw-away home folder and drives it with Qt events and control
 * clicks. The clicks and events are delivered directly, so their handlers have run when a helper
 * returns. Controls are found by number through Item and cast to the widget type a helper expects;
 * a missing or different control gives a neutral answer instead of a crash. The window must exist
 * for this, so valid() is to be checked before anything else is called.
 */
#include "window_harness.h"

#include "own_home.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QSlider>
#include <QWheelEvent>
#include <QUrl>
#include <cstdlib>

#include "fake_probe.h"
#include "platform/com/com_runtime.h"
#include "player/mainwindow/file_chooser.h"
#include "player/mainwindow/file_menu.h"
#include "tests/support/strip_click.h"

using namespace korvo::mainwindow;

std::string RecordingFile(const std::string& name) {
    return std::string(KORVO_WINDOW_RECORDINGS) + "/" + name;
}

std::string CopyInto(const QTemporaryDir& folder, const std::string& source,
                     const std::string& name) {
    const QString target = folder.filePath(QString::fromStdString(name));
    // QFile::copy refuses to overwrite, so an earlier copy of the same name has to go first; when
    // there is none, the failed removal does no harm.
    QFile::remove(target);
    if (!QFile::copy(QString::fromStdString(source), target)) return "";
    // The copy takes over the source's permissions; a read-only recording would otherwise give a
    // copy that tests cannot write to.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target.toStdString();
}

void Wheel(QWidget* window, const QPointF& at, int notches) {
    // Qt counts 120 units for one wheel notch, so notches = -2 sends an angle of -240.
    QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &wheel);
}

QByteArray Checksum(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

WindowHarness::WindowHarness(GraphFactory graphs, const QString& configHome) {
    // Without a home folder m_dlg stays null and m_created false, which valid() reports.
    if (!m_home.isValid()) return;
    UseHomeIn(m_home);
    // Set after UseHomeIn so that the caller's folder is the value that stands when the window is
    // created.
    if (!configHome.isEmpty()) ::setenv("XDG_CONFIG_HOME", configHome.toLocal8Bit().constData(), 1);
    // The program starts the component layer on its thread before the window;
    // real graphs make the rotation filter through it.
    CoInitialize(nullptr);
    m_dlg = std::make_unique<CKorvoMediaPlayerDlg>(FakeProbeFactory(std::make_shared<ProbeLog>()),
                                                   std::move(graphs));
    m_created = m_dlg->Create();
    // A restart keeps the place the window restored for itself.
    if (configHome.isEmpty()) m_dlg->move(0, 0);
    m_dlg->show();
}

WindowHarness::~WindowHarness() {
    SetFileChooser(nullptr);
    // The window goes before the component layer is closed, and before m_home, a member, deletes
    // its folder after this body.
    m_dlg.reset();
    // The same condition as the constructor's early return, so CoUninitialize runs only where
    // CoInitialize did.
    if (m_home.isValid()) CoUninitialize();
}

void WindowHarness::Load(const std::vector<std::string>& paths) {
    // The answer is in place only for the length of the click; a later dialog does not get these
    // paths.
    SetFileChooser([paths](QWidget*) { return paths; });
    Click(1009);
    SetFileChooser(nullptr);
}

void WindowHarness::Drop(const std::vector<std::string>& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
    data.setUrls(urls);
    const QPointF at(m_dlg->width() / 2.0, m_dlg->height() / 2.0);
    // A drop follows an enter event in Qt, so both are sent. The handlers run inside sendEvent,
    // while the local `data` still exists.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_dlg.get(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_dlg.get(), &drop);
}

void WindowHarness::Click(int id) {
    if (auto* button = qobject_cast<QAbstractButton*>(Item(id))) button->click();
}

namespace {

// The item for `command` in `menu` or one of its sub-menus.
QAction* ItemFor(QMenu* menu, int command) {
    // The search goes depth first: a sub-menu without the command gives null and the loop moves on
    // to the next item. The recursive call reads the actions after aboutToShow, so it sees freshly
    // filled entries.
    for (QAction* item : menu->actions()) {
        if (item->menu() != nullptr) {
            // A sub-menu fills itself as it opens, as when a user opens it.
            emit item->menu()->aboutToShow();
            if (QAction* inner = ItemFor(item->menu(), command)) return inner;
        } else if (CommandOf(item) == command) {
            return item;
        }
    }
    return nullptr;
}

}  // namespace

void WindowHarness::Menu(int command) {
    QMenu* file = GetSubMenu(m_dlg->Menu(), 0);
    if (!file) return;
    if (QAction* item = ItemFor(file, command)) item->trigger();
}

QString WindowHarness::Text(int id) const {
    auto* label = qobject_cast<QLabel*>(Item(id));
    return label ? label->text() : QString();
}

bool WindowHarness::Checked(int id) const {
    auto* button = qobject_cast<QAbstractButton*>(Item(id));
    return button && button->isChecked();
}

bool WindowHarness::Enabled(int id) const {
    return Item(id) && Item(id)->isEnabled();
}

bool WindowHarness::Shown(int id) const {
    // isHidden rather than isVisible: a control that was not hidden itself counts as shown even
    // while a parent is not on screen.
    return Item(id) && !Item(id)->isHidden();
}

QSlider* WindowHarness::Trackbar() const {
    return qobject_cast<QSlider*>(Item(1029));
}

int WindowHarness::ClickTimeline(double share) {
    QSlider* bar = Trackbar();
    auto* strips = bar != nullptr ? bar->findChild<QWidget*>("activity-strips") : nullptr;
    if (strips == nullptr) return -1;
    return korvo::test::ClickStripsAt(bar, strips, share);
}

int WindowHarness::TrackbarValue() const {
    return Trackbar() ? Trackbar()->value() : -1;
}

QStringList WindowHarness::ComboItems() const {
    QStringList items;
    if (auto* combo = qobject_cast<QComboBox*>(Item(1037)))
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

int WindowHarness::ComboSelection() const {
    auto* combo = qobject_cast<QComboBox*>(Item(1037));
    // -2 means there is no combo box, since Qt's own -1 means nothing is selected.
    return combo ? combo->currentIndex() : -2;
}

QString WindowHarness::TempRoot() const {
    return m_home.filePath("XDG_CACHE_HOME/RUvadoro");
}

QStringList WindowHarness::SplitFolders() const {
    // A root that does not exist gives an empty list, just as an empty one does. Hidden folders
    // count too, and sorting by name keeps the order stable.
    return QDir(TempRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}
