/*
 * Publish builds the service, then registers its object and finally its name on the session bus.
 * The constructor wires both adaptors to the window, with the bridge shared between the player
 * adaptor and change reporting.
 */
#include "player/mpris/mpris_service.h"

#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mpris/root_adaptor.h"
#include "player/mpris/state_bridge.h"

namespace korvo::mpris {

MprisService::MprisService(CKorvoMediaPlayerDlg& dlg, QDBusConnection bus, OpenFiles open)
    : m_bus(bus),
      m_bridge(std::make_unique<StateBridge>(dlg, bus, QString::fromLatin1(kObjectPath))) {
    // The adaptors are children of this object: that is how Qt finds them to export, and it
    // deletes them with it.
    new RootAdaptor(this, dlg);
    m_bridge->SetAdaptor(new PlayerAdaptor(this, dlg, *m_bridge, std::move(open)));
}

MprisService::~MprisService() {
    m_bus.unregisterService(QString::fromLatin1(kServiceName));
    m_bus.unregisterObject(QString::fromLatin1(kObjectPath));
}

std::unique_ptr<MprisService> Publish(CKorvoMediaPlayerDlg& dlg, OpenFiles open) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return nullptr;
    auto service = std::make_unique<MprisService>(dlg, bus, std::move(open));
    // The object comes before the name, so a client that sees the name appear finds the object
    // there.
    if (!bus.registerObject(QString::fromLatin1(kObjectPath), service.get())) return nullptr;
    if (!bus.registerService(QString::fromLatin1(kServiceName))) {
        bus.unregisterObject(QString::fromLatin1(kObjectPath));
        return nullptr;
    }
    return service;
}

}  // namespace korvo::mpris
