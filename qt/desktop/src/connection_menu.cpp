// SPDX-License-Identifier: GPL-3.0-or-later
// The line's remembered opening settings and the menu that sets them.
#include "desktop/connection_menu.hpp"

#include <QInputDialog>
#include <QLocale>
#include <QSettings>
#include <cmath>

namespace desktop {

namespace {

// These keys are both read and written below; changing one makes settings already stored under the
// old key fall back to the default.
const QString dtr_key = "connection/dtr";
const QString rts_key = "connection/rts";
const QString settle_key = "connection/settle_ms";

// A remembered switch: "true" or "false" as QSettings writes them; anything else is the default.
bool switch_or(const QSettings& settings, const QString& key, bool fallback) {
    const QString text = settings.value(key).toString();
    if (text == "true") return true;
    if (text == "false") return false;
    return fallback;
}

}  // namespace

// Starts from the defaults of line_options and replaces each field only by a usable stored value,
// so one missing or damaged setting does not affect the other two.
serial::line_options remembered_line_options() {
    const QSettings settings;
    serial::line_options line;
    line.dtr = switch_or(settings, dtr_key, line.dtr);
    line.rts = switch_or(settings, rts_key, line.rts);
    bool whole = false;
    // A missing entry or a text such as "1.5" leaves whole false. A negative time or one above
    // longest_settle is ignored as well, not clamped, and the default stays.
    const qlonglong settle = settings.value(settle_key).toString().toLongLong(&whole);
    if (whole && settle >= 0 && settle <= serial::longest_settle.count()) line.settle = std::chrono::milliseconds(settle);
    return line;
}

// Writes all three settings at once. A caller that changes one has to start from
// remembered_line_options(), or it overwrites the others.
void remember_line_options(const serial::line_options& line) {
    QSettings settings;
    settings.setValue(dtr_key, line.dtr);
    settings.setValue(rts_key, line.rts);
    settings.setValue(settle_key, static_cast<qlonglong>(line.settle.count()));
}

QString settle_action_text(std::chrono::milliseconds settle) {
    // As many decimals as the time needs: 2 s, 1.5 s, 0.25 s.
    const auto ms = settle.count();
    // The tests go from coarse to fine and the first that divides evenly wins: 2000 gives 0
    // decimals, 1500 gives 1, 250 gives 2 and 1255 gives 3.
    const int decimals = ms % 1000 == 0 ? 0 : ms % 100 == 0 ? 1 : ms % 10 == 0 ? 2 : 3;
    return QString("&Wait after opening: %1 s…").arg(QLocale().toString(static_cast<double>(ms) / 1000.0, 'f', decimals));
}

QMenu* connection_menu(QWidget* parent) {
    auto* menu = new QMenu(connection_menu_title, parent);
    menu->setObjectName("connection_menu");
    menu->setToolTipsVisible(true);
    const QString from_next = "Used from the next opening of the port.";
    QAction* dtr = menu->addAction(raise_dtr_text);
    dtr->setObjectName("raise_dtr");
    dtr->setCheckable(true);
    dtr->setToolTip("A board that restarts when DTR rises is left running with DTR down (on Windows). " + from_next);
    QAction* rts = menu->addAction(raise_rts_text);
    rts->setObjectName("raise_rts");
    rts->setCheckable(true);
    rts->setToolTip(from_next);
    // Created without a text; show_remembered() fills it in before the menu is returned.
    QAction* settle = menu->addAction(QString());
    settle->setObjectName("settle");
    settle->setToolTip("A board that restarts when the port opens ignores the line for a second or two: the first "
                       "command after connecting gets \"no response\". " + from_next);
    // What is remembered may change in another window: the menu shows it as it is now.
    const auto show_remembered = [dtr, rts, settle] {
        const serial::line_options line = remembered_line_options();
        dtr->setChecked(line.dtr);
        rts->setChecked(line.rts);
        settle->setText(settle_action_text(line.settle));
    };
    // Called before the toggled handlers are connected, so filling the menu the first time writes
    // nothing back. On later showings a changed check mark does fire its handler, which stores the
    // value just read.
    show_remembered();
    QObject::connect(menu, &QMenu::aboutToShow, menu, show_remembered);
    QObject::connect(dtr, &QAction::toggled, menu, [](bool on) {
        // Read afresh rather than kept from when the menu was built, so that a setting changed
        // meanwhile in another window is not overwritten with an old value.
        serial::line_options line = remembered_line_options();
        line.dtr = on;
        remember_line_options(line);
    });
    QObject::connect(rts, &QAction::toggled, menu, [](bool on) {
        serial::line_options line = remembered_line_options();
        line.rts = on;
        remember_line_options(line);
    });
    QObject::connect(settle, &QAction::triggered, menu, [parent, settle] {
        serial::line_options line = remembered_line_options();
        bool ok = false;
        // The dialog works in seconds with one decimal and steps of 0.5, from 0 up to
        // longest_settle, the same limits the reading side accepts. Cancel leaves ok false and
        // nothing is stored.
        const double seconds = QInputDialog::getDouble(
            parent, settle_dialog_title,
            "Seconds to wait after opening the port, before the first request\n"
            "(a board that restarts when the port opens needs 1 to 2):",
            static_cast<double>(line.settle.count()) / 1000.0, 0.0,
            static_cast<double>(serial::longest_settle.count()) / 1000.0, 1, &ok, Qt::WindowFlags(), 0.5);
        if (!ok) return;
        // Rounded to whole tenths before turning into milliseconds, so a binary fraction slightly
        // off cannot yield an odd value: 1.5 becomes 15, then 1500 ms.
        line.settle = std::chrono::milliseconds(std::llround(seconds * 10) * 100);
        remember_line_options(line);
        settle->setText(settle_action_text(line.settle));
    });
    return menu;
}

}  // namespace desktop
