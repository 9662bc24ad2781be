// The program's notification-area icon where the desktop's tray speaks StatusNotifierItem over
// D-Bus, as Wayland desktops' trays do: on a private session bus this test is the tray's
// watcher. The program, started quietly into the tray on an X server, registers its item there;
// the item's exported menu carries the menu's texts in the user's language, and choosing Open
// in it opens the window the quiet start kept hidden. On a headless Wayland compositor the item
// registers with a tray that appears after the program started. Skips where no D-Bus session
// bus, X server or compositor can be started here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QObject>
#include <QStringList>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "platform/ini_file.h"
#include "session_processes.h"
#include "simulator_process.h"
#include "sway_session.h"
#include "temp_folder.h"

namespace tarnix {
namespace {

using namespace std::chrono_literals;

const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");

// The tray's side of the protocol: the watcher that items register with, which also says
// that a tray (a host) is there to show them.
class StatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)

  public:
    bool IsStatusNotifierHostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }
    QStringList RegisteredStatusNotifierItems() const { return items_; }
    // The bus name of the item registered first; empty before one registered.
    QString Item() const { return items_.isEmpty() ? QString() : items_.front(); }

  public slots:
    void RegisterStatusNotifierItem(const QString& serviceOrPath, const QDBusMessage& message) {
        // An item names its bus name, or an object path on the connection it calls from.
        items_ << (serviceOrPath.startsWith('/') ? message.service() : serviceOrPath);
        emit StatusNotifierItemRegistered(items_.back());
    }
    void RegisterStatusNotifierHost(const QString& /*service*/) {}

  signals:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierHostRegistered();

  private:
    QStringList items_;
};

// Runs the test's event loop (the watcher answers from it) until `condition` holds.
template <typename Condition>
bool PumpUntil(Condition condition, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ::usleep(5000);
    }
    return true;
}

// The labels of a dbusmenu layout (ia{sv}av) and its children, each with its item id.
void CollectLabels(const QDBusArgument& item, std::map<QString, int>& labels) {
    int id = 0;
    QVariantMap properties;
    item.beginStructure();
    item >> id >> properties;
    item.beginArray();
    while (!item.atEnd()) {
        QDBusVariant child;
        item >> child;
        CollectLabels(qvariant_cast<QDBusArgument>(child.variant()), labels);
    }
    item.endArray();
    item.endStructure();
    if (properties.contains(QStringLiteral("label")))
        labels[properties.value(QStringLiteral("label")).toString()] = id;
}

class TrayE2e : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "tray_e2e_tests";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
    }

    void SetUp() override {
        TARNIX_REQUIRE_SIMULATOR(sim_);
        if (!testing::OnPath("dbus-daemon")) GTEST_SKIP() << "dbus-daemon is not installed here";
        bus_ = testing::SpawnAnnounced(
            {"dbus-daemon", "--session", "--nofork", "--print-address=FD"}, "FD");
        if (!bus_) GTEST_SKIP() << "no D-Bus session bus could be started here";
        connection_.emplace(QDBusConnection::connectToBus(QString::fromStdString(bus_->line),
                                                          QStringLiteral("tray-watcher")));
        ASSERT_TRUE(connection_->isConnected()) << bus_->line;
    }

    void TearDown() override {
        testing::Stop(program_);
        connection_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("tray-watcher"));
        if (bus_) testing::Stop(bus_->pid);
        if (xServer_) testing::Stop(xServer_->pid);
        compositor_.reset();
    }

    // The program's display: an X server, or a Wayland compositor. A reason when there is none.
    std::string StartXServer() {
        if (!testing::OnPath("Xvfb") || !testing::OnPath("xdotool"))
            return "Xvfb or xdotool is not installed here";
        xServer_ = testing::SpawnAnnounced(
            {"Xvfb", "-displayfd", "FD", "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, "FD");
        if (!xServer_) return "no X server could be started here";
        display_ = {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":" + xServer_->line}};
        return {};
    }
    std::string StartCompositor() {
        const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                               QStringLiteral("/platforms/libqwayland-generic.so");
        if (!testing::OnPath("sway") || !QFileInfo::exists(plugin))
            return "sway or Qt's Wayland platform (qt6-wayland) is not installed here";
        compositor_.emplace(/*xwayland=*/false);
        if (!compositor_->Failure().empty()) return compositor_->Failure();
        display_ = {{"QT_QPA_PLATFORM", "wayland"},
                    {"WAYLAND_DISPLAY", compositor_->WaylandSocket()}};
        return {};
    }

    bool ServeWatcher() {
        return connection_->registerService(QStringLiteral("org.kde.StatusNotifierWatcher")) &&
               connection_->registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher_,
                                           QDBusConnection::ExportAllSlots |
                                               QDBusConnection::ExportAllSignals |
                                               QDBusConnection::ExportAllProperties);
    }

    // The program on the display and the private bus, quietly into the tray, in German.
    void LaunchQuietly() {
        for (const auto& [name, value] : display_)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_->line.c_str(), 1);
        ::setenv("LC_ALL", "de_DE.UTF-8", 1);
        testing::SetProgramEnvironment(home_.Folder(), sim_.Roots().sysfs, sim_.Roots().dev);
        program_ = testing::Spawn({TARNIX_PROGRAM_PATH, "/Start"});
    }

    QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(watcher_.Item(), path, interface, method);
        call.setArguments(arguments);
        return connection_->call(call, QDBus::Block, 5000);
    }

    QVariant ItemProperty(const QString& name) {
        const QDBusMessage reply =
            Call(kItemPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("Get"), {kItemInterface, name});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
        return qvariant_cast<QDBusVariant>(reply.arguments().front()).variant();
    }

    // The exported menu's labels with their item ids, as the tray reads them before it opens
    // the menu.
    std::map<QString, int> MenuLabels() {
        std::map<QString, int> labels;
        const QString menu =
            qvariant_cast<QDBusObjectPath>(ItemProperty(QStringLiteral("Menu"))).path();
        if (menu.isEmpty()) return labels;
        const QDBusMessage reply =
            Call(menu, kMenuInterface, QStringLiteral("GetLayout"), {0, -1, QStringList()});
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
            CollectLabels(qvariant_cast<QDBusArgument>(reply.arguments()[1]), labels);
        return labels;
    }

    void Click(int menuItem) {
        const QString menu =
            qvariant_cast<QDBusObjectPath>(ItemProperty(QStringLiteral("Menu"))).path();
        Call(menu, kMenuInterface, QStringLiteral("Event"),
             {menuItem, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    }

    bool MainWindowShown(std::chrono::milliseconds within) const {
        const std::string caption = Text("MAIN_CAPTION");
        return PumpUntil(
            [&] {
                return testing::Shell("xdotool search --onlyvisible --name '^" + caption + "$'")
                    .has_value();
            },
            within);
    }

    static std::string Text(const char* key) {
        return CIniFile(std::string(TARNIX_DATA_DIR) + "/Lang0407.ini").ReadString("TEXT", key, "");
    }

    testing::SimulatorProcess sim_;
    testing::TempFolder home_;
    std::optional<testing::AnnouncedProcess> xServer_;
    std::optional<testing::SwaySession> compositor_;
    std::map<std::string, std::string> display_;
    std::optional<testing::AnnouncedProcess> bus_;
    std::optional<QDBusConnection> connection_;
    StatusNotifierWatcher watcher_;
    pid_t program_ = -1;
};

TEST_F(TrayE2e, AQuietStartRegistersTheItemWhoseMenuOpensTheWindow) {
    if (const std::string missing = StartXServer(); !missing.empty()) GTEST_SKIP() << missing;
    ASSERT_TRUE(ServeWatcher());
    LaunchQuietly();
    ASSERT_TRUE(PumpUntil([&] { return !watcher_.Item().isEmpty(); }, 20s))
        << "the program registered no item with the tray";

    // The tray reads the menu before anything has opened it: its items carry their texts.
    std::map<QString, int> labels;
    PumpUntil([&] { return (labels = MenuLabels()).size() >= 3; }, 5s);
    for (const char* key : {"MENU_11", "MENU_22", "MENU_33"})
        EXPECT_TRUE(labels.contains(QString::fromStdString(Text(key)))) << key;

    // The keyboard, there from the start, is read; the window stays hidden.
    ASSERT_TRUE(PumpUntil([&] { return !sim_.Requests().empty(); }, 10s))
        << "the program did not read the keyboard";
    EXPECT_FALSE(MainWindowShown(2s)) << "the quiet start showed the window";

    // Open, chosen in the tray's menu.
    const auto open = labels.find(QString::fromStdString(Text("MENU_11")));
    ASSERT_NE(open, labels.end());
    Click(open->second);
    EXPECT_TRUE(MainWindowShown(10s)) << "Open in the tray menu did not show the window";
}

TEST_F(TrayE2e, OnWaylandTheItemRegistersWithATrayThatComesLater) {
    // As at an autostart that runs before the desktop's panel. X11 programs can fall back on
    // an XEmbed tray; on Wayland the D-Bus tray is the only one.
    if (const std::string missing = StartCompositor(); !missing.empty()) GTEST_SKIP() << missing;
    LaunchQuietly();
    ASSERT_FALSE(PumpUntil([] { return false; }, 1500ms));
    ASSERT_TRUE(ServeWatcher());
    EXPECT_TRUE(PumpUntil([&] { return !watcher_.Item().isEmpty(); }, 20s))
        << "the program registered no item with a tray that came after it";
}

}  // namespace
}  // namespace tarnix

#include "tray_e2e_test.moc"
