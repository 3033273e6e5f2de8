#include "scanner/window/weighted_split.h"

#include <QEvent>
#include <QObject>
#include <QResizeEvent>
#include <QSplitter>

namespace tavrion::scanner::window {
namespace {

// Qt delivers a widget's events to a filter only through an object with an
// eventFilter of its own.
class WidthShareFilter : public QObject {
  public:
    WidthShareFilter(QSplitter& split, int first_weight, int second_weight)
        : QObject(&split), split_(split), first_(first_weight), second_(second_weight) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &split_ && event->type() == QEvent::Resize) {
            share(*static_cast<QResizeEvent*>(event));
        }
        return false;
    }

  private:
    void share(const QResizeEvent& resize) {
        // The first layout keeps the sizes the window was built with.
        if (!resize.oldSize().isValid() || split_.count() != 2) {
            return;
        }
        const bool horizontal = split_.orientation() == Qt::Horizontal;
        const int change = horizontal ? resize.size().width() - resize.oldSize().width()
                                      : resize.size().height() - resize.oldSize().height();
        if (change == 0) {
            return;
        }
        // The panes still have their old sizes here; the splitter lays them
        // out after this filter.
        QList<int> sizes = split_.sizes();
        const int first_share = change * first_ / (first_ + second_);
        sizes[0] += first_share;
        sizes[1] += change - first_share;
        split_.setSizes(sizes);
    }

    QSplitter& split_;
    int first_;
    int second_;
};

}  // namespace

void share_width_by_weight(QSplitter& split, int first_weight, int second_weight) {
    split.installEventFilter(new WidthShareFilter(split, first_weight, second_weight));
}

}  // namespace tavrion::scanner::window
