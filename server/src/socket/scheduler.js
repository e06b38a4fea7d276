'use strict';

// Timers of the lobby and the tables go through a scheduler so that tests can run them on a
// virtual clock. RealScheduler uses the process clock; VirtualScheduler only moves when told.

class RealScheduler {
  now() {
    return Date.now();
  }

  setTimeout(fn, ms) {
    const handle = setTimeout(fn, Math.max(0, ms));
    handle.unref?.();
    return handle;
  }

  clearTimeout(handle) {
    if (handle) clearTimeout(handle);
  }
}

class VirtualScheduler {
  constructor(start = 0) {
    this.time = start;
    this.timers = [];
    this.sequence = 0;
  }

  now() {
    return this.time;
  }

  setTimeout(fn, ms) {
    const timer = { at: this.time + Math.max(0, ms), order: this.sequence++, fn, cancelled: false };
    this.timers.push(timer);
    return timer;
  }

  clearTimeout(timer) {
    if (timer) timer.cancelled = true;
  }

  pending() {
    return this.timers.filter((timer) => !timer.cancelled).length;
  }

  // Runs every timer due within the next `ms`, in time order (then creation order), including
  // timers that those timers set, and leaves the clock at the end of the span.
  advance(ms) {
    const end = this.time + ms;
    for (;;) {
      this.timers = this.timers.filter((timer) => !timer.cancelled);
      let next = null;
      for (const timer of this.timers) {
        if (timer.at <= end && (!next || timer.at < next.at || (timer.at === next.at && timer.order < next.order))) {
          next = timer;
        }
      }
      if (!next) break;
      next.cancelled = true;
      this.time = next.at;
      next.fn();
    }
    this.time = end;
  }
}

module.exports = { RealScheduler, VirtualScheduler };
