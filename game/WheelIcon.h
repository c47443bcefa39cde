#pragma once
// The program's icon: a small picture of the wheel itself, at rest on sector A, cut to its
// circle on a transparent ground.

#include <QImage>

namespace gyrovant {

QImage WheelIconImage(int size);

} // namespace gyrovant
