// SPDX-License-Identifier: GPL-3.0-or-later
// The About box of the window programs.
#include "window_basics/about.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QUrl>
#include <utility>

#include "file_names/file_names.hpp"
#include "program_info/version.hpp"

namespace window_basics {

namespace {

// GitHub-style anchors, as the README's headings are linked: "Master panel" -> "master-panel".
QString anchor_of(const QString& heading) { return heading.toLower().replace(' ', '-'); }

// Tries three places in order and gives the first README that exists. An empty result is a valid
// answer: about_text then names the section without a link.
QString readme_path() {
    // Installed beside the programs' folder (the Windows installer, a prefix of
    // one's own), or in the system's shared data.
    const QString beside = QCoreApplication::applicationDirPath() + "/../share/doc/plant-watering-tools/README.md";
    // With the executable in /opt/tools/bin this finds
    // /opt/tools/share/doc/plant-watering-tools/README.md; the canonical path takes the `..` out
    // of the link.
    if (QFileInfo::exists(beside)) return QFileInfo(beside).canonicalFilePath();
    const QString installed =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, "doc/plant-watering-tools/README.md");
    if (!installed.isEmpty()) return installed;
    const QString source = QString::fromUtf8(WINDOW_BASICS_SOURCE_README);
    return QFileInfo::exists(source) ? source : QString{};
}

}  // namespace

QString logs_written_into(const std::filesystem::path& folder) {
    return QString("Logs are written into %1.").arg(QDir::toNativeSeparators(file_names::to_qstring(folder)).toHtmlEscaped());
}

QString about_text(const about_facts& facts) {
    // One arg call fills all three places in a single pass, so a title that holds "%2" is not
    // expanded again. facts.logs goes in as rich text, so whoever fills it must escape it first,
    // as logs_written_into does.
    QString text = QString("<p><b>%1</b> %2</p><p>%3</p>").arg(facts.title.toHtmlEscaped(), program_info::version, facts.logs);
    const QString readme = readme_path();
    const QString section = QString("the README, section \"%1\"").arg(facts.readme_section.toHtmlEscaped());
    if (readme.isEmpty()) return text + "<p>How to use it: " + section + ".</p>";
    QUrl link = QUrl::fromLocalFile(readme);
    link.setFragment(anchor_of(facts.readme_section));
    // The section was escaped above and must not be escaped twice. Link and section go in
    // together, since a percent sign in the link could pass for a place marker in a second arg
    // call.
    return text + QString("<p>How to use it: <a href=\"%1\">%2</a>.</p>").arg(link.toString().toHtmlEscaped(), section);
}

QAction* about_action(QWidget* window, std::function<about_facts()> facts_now) {
    auto* action = new QAction("&About", window);
    action->setObjectName("about");
    // With the window as context the connection ends when the window does, so the lambda never
    // runs with a dangling pointer.
    QObject::connect(action, &QAction::triggered, window, [window, facts_now = std::move(facts_now)] {
        const about_facts facts = facts_now();
        QMessageBox box(QMessageBox::Information, "About " + facts.title, about_text(facts), QMessageBox::Ok, window);
        box.setTextFormat(Qt::RichText);
        // Lets the README link be followed with the mouse or the keyboard.
        box.setTextInteractionFlags(Qt::TextBrowserInteraction);
        box.exec();
    });
    return action;
}

}  // namespace window_basics
