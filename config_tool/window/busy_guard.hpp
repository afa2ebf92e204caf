// While an action waits for the unit: a wait cursor, and the window's own
// input dropped, so nothing typed or clicked meanwhile is replayed later.
#pragma once

#include <QObject>
#include <QWidget>

namespace window {

class busy_guard final : public QObject {
public:
    explicit busy_guard(QWidget* window);
    ~busy_guard() override;
    busy_guard(const busy_guard&) = delete;
    busy_guard& operator=(const busy_guard&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
};

}  // namespace window
