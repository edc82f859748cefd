/*
 * Wraps a function that makes an icon in an icon engine that puts off calling it. Painting,
 * measuring, naming and the null test all go through MadeOnce::icon(), which runs the function on
 * the first such request and afterwards hands back the stored result.
 */
#include "platform/widgets/deferredicon.h"

#include <QIconEngine>
#include <QPainter>

#include <memory>

namespace orvista {

namespace {

// Copies of the icon share the one made, so that it is made once.
struct MadeOnce {
    std::function<QIcon()> make;
    QIcon made;
    bool done = false;

    const QIcon& icon() {
        if (!done) {
            // Set before the call, so a request arriving while make() runs gets the still empty
            // icon instead of recursing; a null result also counts as made.
            done = true;
            made = make();
            // Frees whatever the function captured, which is not needed again.
            make = nullptr;
        }
        return made;
    }
};

class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::shared_ptr<MadeOnce> source) : source_(std::move(source)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    bool isNull() override { return icon().isNull(); }
    // The clone shares source_, so whichever engine is used first makes the icon for both.
    QIconEngine* clone() const override { return new DeferredIconEngine(source_); }

private:
    const QIcon& icon() { return source_->icon(); }

    std::shared_ptr<MadeOnce> source_;
};

} // namespace

QIcon deferredIcon(std::function<QIcon()> make) {
    auto source = std::make_shared<MadeOnce>();
    source->make = std::move(make);
    return QIcon(new DeferredIconEngine(std::move(source)));
}

} // namespace orvista
