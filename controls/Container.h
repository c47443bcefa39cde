#pragma once
// A see-through parent for child controls: it draws no background, border or caption, so
// whatever lies beneath shows wherever its children leave gaps.

#include <QWidget>

namespace gyrovant {

class TContainer : public QWidget {
    Q_OBJECT
public:
    explicit TContainer(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace gyrovant
