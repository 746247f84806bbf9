/*
 * Runs user-made values through snap if set, else passes them unchanged.
 */
#include "SnapSlider.h"

double SnapSlider::snapValue (double attemptedValue, DragMode)
{
    return snap ? snap (attemptedValue) : attemptedValue;
}
