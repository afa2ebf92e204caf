// SPDX-License-Identifier: GPL-3.0-or-later
// A folder's path in a label too narrow for it: folders in its middle give
// way to "…", its own name at the end stays ("Logs: /home/…/Plant watering logs").
#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QString>

namespace master_panel {

// `path` in at most `width` pixels of `metrics`: whole as long as it fits,
// then with the folders nearest its middle replaced by one "…" (the first
// and the last kept longest), then "…" and the last folder's name, whose
// start gives way last; never its end.
QString elide_path(const QString& path, const QFontMetrics& metrics, int width);

class path_label final : public QLabel {
public:
    explicit path_label(QWidget* parent = nullptr);

    // Shows `prefix` and `path`; text() holds them whole, the picture elides the path.
    void set_path(const QString& prefix, const QString& path);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString prefix_;
    QString path_;
};

}  // namespace master_panel
