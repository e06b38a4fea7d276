'use strict';

// A socket.io-client player for tests and the load benchmark: it speaks the client's side of
// the protocol (every value sent as a JSON string) and, when told to, plays its own turns
// with the first legal move. Requires the socket.io-client development dependency.

const { io } = require('socket.io-client');
const { IsWalk } = require('../rules/board');

class Bot {
  constructor({ url, token, autoplay = true, ackTimeoutMs = 10000 }) {
    this.url = url;
    this.token = token;
    this.autoplay = autoplay;
    this.ackTimeoutMs = ackTimeoutMs;
    this.socket = null;
    this.room = null;
    this.seat = null;
    this.userId = null;
    this.tokens = [-1, -1, -1, -1];
    this.DiceArray = [];
    this.events = [];
    this.waiters = [];
    this.errors = [];
    this.ended = null;
  }

  connect() {
    this.socket = io(this.url, { transports: ['websocket'], reconnection: false, forceNew: true });
    // Events the server asks to acknowledge (end_game) are acknowledged once recorded.
    this.socket.onAny((event, payload, ack) => {
      this.received(event, payload);
      if (typeof ack === 'function') ack();
    });
    return new Promise((resolve, reject) => {
      this.socket.once('connect', resolve);
      this.socket.once('connect_error', reject);
    });
  }

  close() {
    if (this.socket) this.socket.disconnect();
  }

  // Emits with an acknowledgement; `apply` runs inside the acknowledgement callback, before any
  // event that arrived after it is handled. The answer is logged among the events as
  // `ack:EVENT`, so that the log is the bot's whole timeline.
  emit(event, payload = {}, apply = (answer) => answer) {
    return new Promise((resolve, reject) => {
      this.socket.timeout(this.ackTimeoutMs).emit(event, payload, (err, answer) => {
        if (err) {
          reject(new Error(`${event}: no answer`));
          return;
        }
        this.events.push({ event: `ack:${event}`, payload: answer, sent: payload });
        resolve(apply(answer));
      });
    });
  }

  send(event, payload = {}) {
    this.socket.emit(event, payload);
  }

  // Resolves with the payload of the next `event` (received from now on) that passes `match`.
  next(event, match = () => true) {
    return new Promise((resolve) => this.waiters.push({ event, match, resolve }));
  }

  // Resolves with the first `event` at or after position `since` of the log (received so far or
  // later) that passes `match`.
  seen(event, match = () => true, since = 0) {
    const found = this.events.slice(since).find((e) => e.event === event && match(e.payload));
    return found ? Promise.resolve(found.payload) : this.next(event, match);
  }

  count(event) {
    return this.events.filter((e) => e.event === event).length;
  }

  join() {
    return this.emit('join', { token: this.token });
  }

  joinPublic(noOfPlayers, fee) {
    const payload = { token: this.token, no_of_players: String(noOfPlayers), room_fee: String(fee) };
    return this.emit('joinPublicTabel', payload, (answer) => this.seated(answer));
  }

  joinPrivate(room, color = 0) {
    const payload = { token: this.token, room: String(room), color: String(color) };
    return this.emit('joinTable', payload, (answer) => this.seated(answer));
  }

  resume() {
    return this.emit('join_previous', {}, (answer) => this.seated(answer));
  }

  seated(answer) {
    if (answer.status === 1) {
      this.room = answer.table.room;
      this.seat = answer.position;
      this.userId = answer.table.users[answer.position].id;
      this.tokens = answer.table.users[answer.position].tokens.slice();
      if (Array.isArray(answer.dices_rolled)) {
        this.DiceArray = answer.dices_rolled.slice();
        if (answer.current_turn_type === 'roll') this.DiceArray.pop();
      }
    }
    return answer;
  }

  received(event, payload) {
    this.events.push({ event, payload });
    this.waiters = this.waiters.filter((waiter) => {
      if (waiter.event !== event || !waiter.match(payload)) return true;
      waiter.resolve(payload);
      return false;
    });
    if (payload && typeof payload === 'object' && 'room' in payload && payload.room !== this.room) return;
    if (event === 'make_diceroll') this.onMakeDiceRoll(payload);
    else if (event === 'make_move') this.onMakeMove(payload);
    else if (event === 'end_game') this.ended = payload;
  }

  onMakeDiceRoll(payload) {
    const mine = payload.tokens.find((entry) => entry.user_id === this.userId);
    if (mine) this.tokens = mine.tokens.slice();
    this.DiceArray = payload.dices_rolled.slice();
    this.DiceArray.splice(this.DiceArray.indexOf(payload.dice), 1);
    if (this.autoplay && payload.position === this.seat) this.roll().catch((err) => this.errors.push(err));
  }

  onMakeMove(payload) {
    this.DiceArray = payload.dices_rolled.slice();
    if (this.autoplay && payload.position === this.seat) this.playFirstLegal().catch((err) => this.errors.push(err));
  }

  roll() {
    return this.emit('dice_rolled', { room: this.room, pending_dices: JSON.stringify(this.DiceArray) }, (answer) => {
      this.DiceArray = answer.dices_rolled.slice();
      return answer;
    });
  }

  firstLegal() {
    for (const value of this.DiceArray) {
      const token = this.tokens.findIndex((index) => IsWalk(index, value));
      if (token !== -1) return { token, value };
    }
    return null;
  }

  playFirstLegal() {
    const choice = this.firstLegal();
    if (!choice) return Promise.resolve(null);
    return this.move(choice.token, choice.value);
  }

  move(token, value) {
    const payload = {
      room: this.room,
      player_index: String(this.seat),
      token_index: String(token),
      dice_value: String(value),
      pending_dices: JSON.stringify(this.DiceArray),
    };
    return this.emit('move_made', payload, (answer) => {
      const from = this.tokens[token];
      this.tokens[token] = from === -1 ? 0 : from + value;
      this.DiceArray.splice(this.DiceArray.indexOf(value), 1);
      return answer;
    });
  }
}

module.exports = { Bot };
