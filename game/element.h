#pragma once

#include <string>
#include <utility>

#include "game/arith.h"

namespace mj {

struct TRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    friend bool operator==(const TRect&, const TRect&) = default;
};

class TElement;

// The common root of everything that can raise an event; handlers receive it as Sender.
class TObject {
public:
    virtual ~TObject() = default;
};

// The shell repaints exactly what changed: it is told the area an element left and the
// area it covers now. A gauge whose position changed reports the same area twice.
class ElementObserver {
public:
    virtual void ElementChanged(const TElement& element, const TRect& before,
                                const TRect& after) = 0;

protected:
    ~ElementObserver() = default;
};

// A picture, label or gauge: a rectangle in client coordinates. Nothing clamps the
// fields; an element may stand anywhere, in or out of sight.
class TElement : public TObject {
public:
    explicit TElement(std::string name, TRect bounds = {}) : name_(std::move(name)), r_(bounds) {}
    virtual ~TElement() = default;
    TElement(const TElement&) = delete;
    TElement& operator=(const TElement&) = delete;

    const std::string& Name() const { return name_; }

    int Left() const { return r_.Left; }
    int Top() const { return r_.Top; }
    int Width() const { return r_.Width; }
    int Height() const { return r_.Height; }
    const TRect& BoundsRect() const { return r_; }

    void SetLeft(int v) { SetBounds({v, r_.Top, r_.Width, r_.Height}); }
    void SetTop(int v) { SetBounds({r_.Left, v, r_.Width, r_.Height}); }
    void SetWidth(int v) { SetBounds({r_.Left, r_.Top, v, r_.Height}); }
    void SetHeight(int v) { SetBounds({r_.Left, r_.Top, r_.Width, v}); }

    void SetBounds(const TRect& next) {
        if (next == r_) {
            return;
        }
        const TRect before = r_;
        r_ = next;
        Notify(before, r_);
    }

    // Scrolling moves the content, never the rules' fixed coordinates.
    void MoveBy(int dx, int dy) {
        SetBounds({SatSub(r_.Left, dx), SatSub(r_.Top, dy), r_.Width, r_.Height});
    }

    void SetObserver(ElementObserver* observer) { observer_ = observer; }

protected:
    void Notify(const TRect& before, const TRect& after) const {
        if (observer_ != nullptr) {
            observer_->ElementChanged(*this, before, after);
        }
    }

private:
    std::string name_;
    TRect r_;
    ElementObserver* observer_ = nullptr;
};

class TImage : public TElement {
public:
    struct Looks {
        std::string Picture; // resource name of the bitmap
        bool AutoSize = false;
        bool Transparent = false;
        friend bool operator==(const Looks&, const Looks&) = default;
    };

    TImage(std::string name, TRect bounds, Looks looks)
        : TElement(std::move(name), bounds),
          looks_(std::move(looks)) {}

    const std::string& Picture() const { return looks_.Picture; }
    bool AutoSize() const { return looks_.AutoSize; }
    bool Transparent() const { return looks_.Transparent; }

private:
    Looks looks_;
};

class TLabel : public TElement {
public:
    TLabel(std::string name, TRect bounds, std::string caption, bool autoSize)
        : TElement(std::move(name), bounds),
          caption_(std::move(caption)),
          autoSize_(autoSize) {}

    const std::string& Caption() const { return caption_; }
    bool AutoSize() const { return autoSize_; }

private:
    std::string caption_;
    bool autoSize_;
};

// The position always lies within Min..Max: the lost test reads exactly Min once the lives
// are used up, so clamping is part of the contract, not a nicety.
class TProgressBar : public TElement {
public:
    TProgressBar(std::string name, TRect bounds, int min, int max, int position)
        : TElement(std::move(name), bounds),
          min_(min),
          max_(max < min ? min : max),
          position_(Clamp(position)) {}

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }

    void SetPosition(int v) {
        const int next = Clamp(v);
        if (next == position_) {
            return;
        }
        position_ = next;
        Notify(BoundsRect(), BoundsRect());
    }

private:
    int Clamp(int v) const { return v < min_ ? min_ : (v > max_ ? max_ : v); }

    int min_;
    int max_;
    int position_;
};

} // namespace mj
