#pragma once

// Plain geometry records of the element tree.

struct ZPoint {
    int x = 0;
    int y = 0;

    ZPoint() = default;
    ZPoint(int px, int py) : x(px), y(py) {}
    ZPoint operator-(const ZPoint& o) const { return ZPoint(x - o.x, y - o.y); }
    ZPoint operator+(const ZPoint& o) const { return ZPoint(x + o.x, y + o.y); }
    bool operator==(const ZPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const ZPoint& o) const { return !(*this == o); }
};

struct ZSize {
    int width = 0;
    int height = 0;

    ZSize() = default;
    ZSize(int w, int h) : width(w), height(h) {}
    bool operator==(const ZSize& o) const { return width == o.width && height == o.height; }
    bool operator!=(const ZSize& o) const { return !(*this == o); }
};

// Right and bottom are inclusive: an element of width w covers left .. left + w - 1.
struct ZRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    ZRect() = default;
    ZRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    // Empty when any coordinate is negative or an edge lies before its opposite.
    bool isEmpty() const { return left < 0 || top < 0 || right < 0 || bottom < 0 || right < left || bottom < top; }
    void offset(int dx, int dy) {
        left += dx;
        top += dy;
        right += dx;
        bottom += dy;
    }
    // The common part; (-1, -1, -1, -1) when there is none.
    ZRect intersected(const ZRect& o) const {
        ZRect r(left > o.left ? left : o.left, top > o.top ? top : o.top, right < o.right ? right : o.right,
                bottom < o.bottom ? bottom : o.bottom);
        if (r.isEmpty())
            return ZRect(-1, -1, -1, -1);
        return r;
    }
    bool contains(const ZPoint& p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
    bool operator==(const ZRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const ZRect& o) const { return !(*this == o); }
};
