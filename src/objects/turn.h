// The sine and cosine of an angle, taken again only when the angle changes: the long double
// functions cost more than the rest of most objects' step, while their angles change seldom.
#pragma once

#include <cmath>
#include <limits>

class TTurn {
 public:
  // -0 is not taken for +0: their sines differ in sign.
  const TTurn& Of(long double angle) {
    if (angle_ != angle || std::signbit(angle_) != std::signbit(angle)) {
      angle_ = angle;
      sin_ = std::sin(angle);
      cos_ = std::cos(angle);
    }
    return *this;
  }
  long double Sin() const { return sin_; }
  long double Cos() const { return cos_; }

 private:
  long double angle_ = std::numeric_limits<long double>::quiet_NaN();
  long double sin_ = 0;
  long double cos_ = 0;
};
