// Mean of the last few levels, kept in a fixed ring so pushing a level allocates nothing.
import { roundHalfUp } from './round';

export class MovingAverage {
  readonly buffer: Float64Array;
  index = 0;
  filled = false;

  constructor(readonly windowSize: number = 30) {
    this.buffer = new Float64Array(windowSize);
  }

  /** Adds a value and returns the rounded mean of the values held (all of them once the ring is full). */
  push(value: number): number {
    this.buffer[this.index] = value;
    this.index = (this.index + 1) % this.windowSize;
    if (this.index === 0) this.filled = true;
    const n = this.filled ? this.windowSize : this.index;
    let sum = 0;
    for (let k = 0; k < n; k++) sum += this.buffer[k];
    return roundHalfUp(sum / n);
  }

  reset(): void {
    this.buffer.fill(0);
    this.index = 0;
    this.filled = false;
  }
}
