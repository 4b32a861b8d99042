#pragma once

#include "Signal.h"

#include <vector>

namespace tarnwick
{

/** Decibels of a gain or level; silence reads as this floor rather than minus infinity. */
constexpr double silenceDb = -240.0;
double toDb (double gain);

/** How far hz lies above referenceHz, in cents. */
double centsFrom (double referenceHz, double hz);

/** The fundamental of a steady tone in one channel, in Hz, or 0 when nothing periodic lies between
    lowestHz and highestHz. Good to well under a cent on a second of a steady tone, sine or rich. */
double pitchOf (const Signal&, int channel = 0, double lowestHz = 20.0, double highestHz = 5000.0);

/** RMS and peak level in dB (full scale is 0 dB), over one channel or, with -1, over all of them. */
double rmsDb (const Signal&, int channel = -1);
double peakDb (const Signal&, int channel = -1);

/** The averaged power spectrum of one channel: Hann-windowed frames of 2^fftOrder samples that
    overlap by half. Levels are RMS in dB, so a sine reads here as rmsDb reads it. */
class Spectrum
{
public:
    static Spectrum of (const Signal&, int channel = 0, int fftOrder = 13);

    double getBinHz() const { return binHz; }

    /** The level of what lies within the two bins either side of hz: a sine's level, free of the
        window's scalloping. */
    double levelDbAt (double hz) const;

    /** The level of everything between lowHz and highHz. */
    double bandLevelDb (double lowHz, double highHz) const;

    /** The centre of the strongest bin between lowHz and highHz. */
    double peakHz (double lowHz = 0.0, double highHz = 1.0e9) const;

private:
    double sumOfBins (int first, int last) const;

    double binHz = 1.0;
    std::vector<double> power; // mean square per bin from 0 Hz to half the rate; sums to the mean square
};

} // namespace tarnwick
