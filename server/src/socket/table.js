'use strict';

// One table: its seats while it waits for players, then the whole match, played by the board
// rules. The table is the only authority on dice, turns, moves, captures, lives and places;
// it talks to the seats through their sockets and to the money through the ledger.

const { YARD, HOME, MAXLIFE, applyMove, hasAnyMove } = require('../rules/board');
const { seatsInPlay, afterThrow, nextSeat, afterTimeout, finalRanks, shownRank } = require('../rules/turn');

const PAISE_PER_UNIT = 100;

function emptyUser(position) {
  return {
    name: '',
    id: '',
    numeric_id: '',
    profile_pic: '',
    position,
    is_active: false,
    is_done: false,
    is_left: false,
    six_rolled: 0,
    rank: 0,
    tokens: [YARD, YARD, YARD, YARD],
    life: 0,
  };
}

class Seat {
  constructor(user, socket, colour) {
    this.user = user;
    this.socket = socket;
    this.colour = colour;
    this.tokens = [YARD, YARD, YARD, YARD];
    this.life = MAXLIFE;
    this.isDone = false;
    this.isLeft = false;
    this.rank = 0;
    this.sixRolled = 0;
    this.background = false;
  }
}

class Table {
  constructor({ room, roomType, fee, noOfPlayers, createdBy, matchId, services }) {
    this.room = room;
    this.roomType = roomType;
    this.fee = fee;
    this.feePaise = fee * PAISE_PER_UNIT;
    this.noOfPlayers = noOfPlayers;
    this.createdBy = createdBy;
    this.matchId = matchId;
    this.services = services;
    this.order = seatsInPlay(noOfPlayers);
    this.seats = [null, null, null, null];
    this.phase = 'waiting';
    this.createdAt = services.scheduler.now();
    this.waitDeadline = null;
    this.waitTimer = null;
    this.turn = null;
    this.turnTimer = null;
    this.stepTimer = null;
    this.bonus = 0;
    this.finishedOrder = [];
    this.departed = [];
    if (roomType === 'private') {
      const { waitMs, graceMs } = services.timing;
      this.waitTimer = services.scheduler.setTimeout(() => this.expire(), waitMs + graceMs);
    }
  }

  get log() {
    return this.services.log;
  }

  // Seating

  seatOf(userId) {
    return this.seats.findIndex((seat) => seat !== null && seat.user.id === userId);
  }

  freeSeat() {
    return this.order.find((index) => this.seats[index] === null) ?? -1;
  }

  seatedCount() {
    return this.seats.filter((seat) => seat !== null).length;
  }

  isFull() {
    return this.freeSeat() === -1;
  }

  addPlayer(user, socket, colour) {
    const index = this.freeSeat();
    this.seats[index] = new Seat(user, socket, colour);
    if (this.waitDeadline === null) {
      const { waitMs, graceMs } = this.services.timing;
      this.services.scheduler.clearTimeout(this.waitTimer);
      this.waitDeadline = this.services.scheduler.now() + waitMs;
      this.waitTimer = this.services.scheduler.setTimeout(() => this.expire(), waitMs + graceMs);
    }
    // `profile` is optional: a player without a picture sends none, so no client downloads "".
    const joined = { room: this.room, position: index, name: user.name };
    if (user.profile_pic) joined.profile = user.profile_pic;
    this.emitAll('playerJoin', joined, index);
    return index;
  }

  attach(index, socket) {
    const seat = this.seats[index];
    seat.socket = socket;
    seat.background = false;
  }

  socketGone(socket) {
    for (const seat of this.seats) {
      if (seat !== null && seat.socket === socket) seat.socket = null;
    }
  }

  // Removes a waiting player; the seat is free again.
  unseat(index, reason) {
    const seat = this.seats[index];
    this.log(`table ${this.room}: seat ${index} removed (${reason})`);
    this.emitAll('playerLeft', { room: this.room, position: index, rank: 0 });
    this.seats[index] = null;
    this.services.onUserGone(this, seat.user.id);
    if (this.seatedCount() === 0) this.close('empty');
  }

  leave(index) {
    if (this.phase === 'waiting') {
      this.unseat(index, 'left');
      return;
    }
    if (this.phase !== 'playing' || this.seats[index].isLeft) return;
    this.log(`table ${this.room}: seat ${index} left the match`);
    this.retire(index);
    this.settleAfterRetirement(index);
  }

  // A seat that leaves or runs out of lives plays no further part; one that had already
  // brought every token home keeps its place and its prize, and `playerLeft` carries that place
  // (0 for a seat that gave up) so the other seats keep showing it as finished.
  retire(index) {
    const seat = this.seats[index];
    if (!seat.isDone) this.departed.push(index);
    seat.isLeft = true;
    seat.isDone = true;
    this.emitAll('playerLeft', { room: this.room, position: index, rank: seat.rank });
    seat.socket = null;
    this.services.onUserGone(this, seat.user.id);
  }

  settleAfterRetirement(index) {
    if (this.turn.seat === index) {
      this.cancelTurnTimers();
      this.bonus = 0;
      this.finishTurn(this.services.timing.stepMs);
    } else {
      this.checkEnd();
    }
  }

  expire() {
    this.waitTimer = null;
    if (this.phase !== 'waiting') return;
    this.log(`table ${this.room}: nobody else joined in time`);
    this.close('wait expired');
  }

  // Starts the match once every seat is taken by a player who is still connected and can pay.
  tryStart() {
    if (this.phase !== 'waiting' || !this.isFull()) return;
    for (const index of this.order) {
      if (this.seats[index]?.socket === null) this.unseat(index, 'disconnected before the start');
    }
    if (this.phase !== 'waiting' || !this.isFull()) return;
    const userIds = this.order.map((index) => this.seats[index].user.id);
    let charged;
    try {
      charged = this.services.ledger.startMatch({
        matchId: this.matchId,
        room: this.room,
        feePaise: this.feePaise,
        noOfPlayers: this.noOfPlayers,
        userIds,
      });
    } catch (err) {
      this.log(`table ${this.room}: charging the entry fees failed: ${err.message}`);
      this.close('ledger failure');
      return;
    }
    if (!charged.ok) {
      const index = this.seatOf(charged.userId);
      this.unseat(index, 'cannot pay the entry fee');
      return;
    }
    this.phase = 'playing';
    this.services.scheduler.clearTimeout(this.waitTimer);
    this.waitTimer = null;
    const first = this.order[this.services.random.int(this.order.length)];
    this.turn = this.newTurn(first);
    this.log(`table ${this.room}: match ${this.matchId} started, seat ${first} first`);
    this.emitAll('startGame', { room: this.room, ...this.rootObject(first), game_started: true });
    this.step(this.services.timing.stepMs, () => this.promptRoll());
  }

  // Turn cycle

  canPlay(index) {
    const seat = this.seats[index];
    return seat !== null && !seat.isDone;
  }

  inPlay() {
    return this.order.filter((index) => this.seats[index] !== null && !this.seats[index].isLeft);
  }

  newTurn(seat) {
    this.seats[seat].sixRolled = 0;
    return { seat, type: 'roll', thrown: [], next: this.services.random.die(), pending: [], prompted: false, deadline: null };
  }

  step(ms, fn) {
    this.services.scheduler.clearTimeout(this.stepTimer);
    this.stepTimer = null;
    if (ms <= 0) {
      fn();
      return;
    }
    this.stepTimer = this.services.scheduler.setTimeout(() => {
      this.stepTimer = null;
      fn();
    }, ms);
  }

  armTurnTimer() {
    const { scheduler, timing } = this.services;
    scheduler.clearTimeout(this.turnTimer);
    this.turn.prompted = true;
    this.turn.deadline = scheduler.now() + timing.turnMs;
    this.turnTimer = scheduler.setTimeout(() => this.timeout(), timing.turnMs + timing.graceMs);
  }

  cancelTurnTimers() {
    this.services.scheduler.clearTimeout(this.turnTimer);
    this.services.scheduler.clearTimeout(this.stepTimer);
    this.turnTimer = null;
    this.stepTimer = null;
    if (this.turn) this.turn.prompted = false;
  }

  rollPrompt() {
    const { seat, thrown, next } = this.turn;
    return { room: this.room, position: seat, dice: next, dices_rolled: [...thrown, next], tokens: this.tokenData() };
  }

  movePrompt() {
    return { room: this.room, position: this.turn.seat, dices_rolled: this.turn.pending.slice() };
  }

  promptRoll() {
    if (this.phase !== 'playing') return;
    this.turn.type = 'roll';
    this.armTurnTimer();
    this.emitAll('make_diceroll', this.rollPrompt());
  }

  promptMove() {
    if (this.phase !== 'playing') return;
    this.turn.type = 'move';
    this.armTurnTimer();
    this.emitAll('make_move', this.movePrompt());
  }

  // Tells one seat again what the running turn waits for, after a refused throw or move.
  repeatPrompt(index) {
    if (this.phase !== 'playing' || this.turn.seat !== index || !this.turn.prompted) return;
    if (this.turn.type === 'roll') this.emitTo(index, 'make_diceroll', this.rollPrompt());
    else this.emitTo(index, 'make_move', this.movePrompt());
  }

  // The seat's throw; returns the acknowledgement, or a reason for refusing it.
  diceRolled(index) {
    const turn = this.turn;
    if (this.phase !== 'playing') return { refused: 'the match is not running' };
    if (turn.seat !== index) return { refused: 'not this seat\'s turn' };
    if (turn.type !== 'roll' || !turn.prompted) return { refused: 'no throw is due' };
    this.cancelTurnTimers();
    const value = turn.next;
    turn.thrown.push(value);
    if (value === 6) this.seats[index].sixRolled += 1;
    const answer = { status: 1, dice: value, dices_rolled: turn.thrown.slice() };
    const after = () => {
      this.emitAll('dice_rolled', { room: this.room, position: index, dice_value: value }, index);
      const pause = this.services.timing.stepMs / 2;
      const outcome = afterThrow(turn.thrown);
      if (outcome === 'again') {
        turn.next = this.services.random.die();
        this.step(pause, () => this.promptRoll());
      } else if (outcome === 'forfeit') {
        this.log(`table ${this.room}: seat ${index} threw three sixes`);
        turn.next = null;
        this.finishTurn(pause);
      } else {
        turn.next = null;
        turn.pending = turn.thrown.slice();
        if (hasAnyMove(this.seats[index].tokens, turn.pending)) {
          turn.type = 'move';
          this.step(pause, () => this.promptMove());
        } else {
          turn.pending = [];
          this.finishTurn(pause);
        }
      }
    };
    return { answer, after };
  }

  // The seat's move; returns the acknowledgement and what follows it, or a reason for refusing.
  moveMade(index, playerIndex, tokenIndex, value) {
    const turn = this.turn;
    if (this.phase !== 'playing') return { refused: 'the match is not running' };
    if (playerIndex !== index) return { refused: `player_index ${playerIndex} is not the sender's seat ${index}` };
    if (turn.seat !== index) return { refused: 'not this seat\'s turn' };
    if (turn.type !== 'move' || !turn.prompted) return { refused: 'no move is due' };
    const at = turn.pending.indexOf(value);
    if (at === -1) return { refused: `${value} is not a pending value` };
    const board = [0, 1, 2, 3].map((s) => (this.seats[s] ? this.seats[s].tokens : [YARD, YARD, YARD, YARD]));
    const result = applyMove(board, this.inPlay(), index, tokenIndex, value);
    if (result === null) return { refused: `token ${tokenIndex} cannot walk ${value}` };
    this.cancelTurnTimers();
    turn.pending.splice(at, 1);
    for (let s = 0; s < 4; s++) if (this.seats[s]) this.seats[s].tokens = result.tokens[s];
    const seat = this.seats[index];
    const answer = { status: 1, player_index: index, token_index: tokenIndex, dice_value: value };
    const after = () => {
      this.emitAll(
        'move_made',
        { room: this.room, player_index: index, token_index: tokenIndex, dice_value: value },
        index,
      );
      if (result.killed.length > 0) {
        this.bonus += result.killed.length;
        this.emitAll('token_killed', {
          room: this.room,
          dead_tokens: result.killed.map((victim) => ({ user: victim.seat, token: victim.token })),
        });
      }
      if (result.finished) this.bonus += 1;
      if (result.allHome) {
        seat.isDone = true;
        this.finishedOrder.push(index);
        seat.rank = this.finishedOrder.length;
        this.log(`table ${this.room}: seat ${index} finished in place ${seat.rank}`);
        this.emitAll('complete_turn', { room: this.room, player_position: index, rank: seat.rank });
      }
      const { stepMs } = this.services.timing;
      const pause = stepMs + (stepMs / 5) * value;
      if (!seat.isDone && hasAnyMove(seat.tokens, turn.pending)) {
        // The mover's client offers its tokens again before the walk ends on the other
        // screens, so its next move is taken from now on; the prompt follows the walk.
        turn.type = 'move';
        turn.prompted = true;
        this.step(pause, () => this.promptMove());
      } else {
        turn.pending = [];
        this.finishTurn(pause);
      }
    };
    return { answer, after };
  }

  timeout() {
    this.turnTimer = null;
    if (this.phase !== 'playing') return;
    const index = this.turn.seat;
    const seat = this.seats[index];
    this.turn.prompted = false;
    this.turn.pending = [];
    this.bonus = 0;
    const outcome = afterTimeout(seat.life);
    if (outcome.retired) {
      this.log(`table ${this.room}: seat ${index} retired, no lives left`);
      this.retire(index);
    } else {
      seat.life = outcome.life;
      this.log(`table ${this.room}: seat ${index} timed out, ${seat.life} lives left`);
      this.emitAll('life_deduct', { room: this.room, position: index });
    }
    this.finishTurn(this.services.timing.stepMs);
  }

  // Ends the running turn: the same seat again for an owed bonus turn, else the next seat.
  finishTurn(pauseMs) {
    if (this.checkEnd()) return;
    const previous = this.turn.seat;
    let seat;
    if (this.canPlay(previous) && this.bonus > 0) {
      this.bonus -= 1;
      seat = previous;
    } else {
      this.bonus = 0;
      seat = nextSeat(this.order, previous, (index) => this.canPlay(index));
    }
    this.turn = this.newTurn(seat);
    this.step(pauseMs, () => this.promptRoll());
  }

  checkEnd() {
    if (this.phase !== 'playing') return true;
    const playing = this.order.filter((index) => this.canPlay(index));
    if (playing.length > 1) return false;
    const standing = playing.length === 1 ? playing[0] : null;
    const ranks = finalRanks({
      finished: this.finishedOrder,
      standing,
      departed: this.departed,
      noOfPlayers: this.noOfPlayers,
    });
    for (const [index, rank] of ranks) this.seats[index].rank = rank;
    if (standing !== null) this.seats[standing].isDone = true;
    this.finish();
    return true;
  }

  // Pays the prizes by rank (nothing to a seat that left before bringing every token home) and
  // tells every seat the result.
  finish() {
    this.cancelTurnTimers();
    this.phase = 'ended';
    const { ledger } = this.services;
    let prizes = [];
    try {
      prizes = ledger.prizes(this.noOfPlayers, this.feePaise);
    } catch (err) {
      this.log(`table ${this.room}: prize table failed: ${err.message}`);
    }
    const results = this.order
      .map((index) => {
        const seat = this.seats[index];
        const gone = seat.isLeft && !this.finishedOrder.includes(index);
        const prizePaise = gone ? 0 : (prizes[seat.rank - 1] ?? 0);
        const shown = gone ? 0 : shownRank(seat.rank, this.noOfPlayers);
        return { index, seat, userId: seat.user.id, rank: seat.rank, shown, prizePaise };
      })
      .sort((a, b) => a.rank - b.rank);
    try {
      ledger.finishMatch({
        matchId: this.matchId,
        room: this.room,
        feePaise: this.feePaise,
        noOfPlayers: this.noOfPlayers,
        results: results.map(({ userId, rank, prizePaise }) => ({ userId, rank, prizePaise })),
      });
    } catch (err) {
      this.log(`table ${this.room}: paying the prizes failed: ${err.message}`);
    }
    const empty = [0, 1, 2, 3].filter((index) => !this.order.includes(index));
    const gameData = [
      ...results.map((r) => ({
        player_index: r.index,
        rank: r.shown,
        amount: r.prizePaise / PAISE_PER_UNIT,
        name: r.seat.user.name,
        numeric_id: Number(r.seat.user.numeric_id) || 0,
      })),
      ...empty.map((index) => ({ player_index: index, rank: 0, amount: 0, name: '', numeric_id: 0 })),
    ];
    this.log(`table ${this.room}: match ${this.matchId} ended`);
    const end = { room: this.room, game_data: gameData };
    // The lobby asks each client to acknowledge the end; a table on its own just sends it.
    if (this.services.deliverEnd) this.services.deliverEnd(this, end);
    else this.emitAll('end_game', end);
    this.close('match ended');
  }

  // Ends the table for good. A match that started and cannot finish is refunded.
  close(reason) {
    if (this.phase === 'closed') return;
    const wasPlaying = this.phase === 'playing';
    this.cancelTurnTimers();
    this.services.scheduler.clearTimeout(this.waitTimer);
    this.waitTimer = null;
    this.phase = 'closed';
    if (wasPlaying) {
      try {
        this.services.ledger.abortMatch(this.matchId);
      } catch (err) {
        this.log(`table ${this.room}: refunding match ${this.matchId} failed: ${err.message}`);
      }
    }
    this.log(`table ${this.room}: closed (${reason})`);
    this.services.onClosed(this);
  }

  // State for the clients

  userState(index) {
    const seat = this.seats[index];
    if (seat === null) return emptyUser(index);
    return {
      name: seat.user.name,
      id: seat.user.id,
      numeric_id: String(seat.user.numeric_id ?? ''),
      profile_pic: seat.user.profile_pic ?? '',
      position: index,
      is_active: true,
      is_done: seat.isDone,
      is_left: seat.isLeft,
      six_rolled: seat.sixRolled,
      rank: seat.rank,
      tokens: seat.tokens.slice(),
      life: seat.life,
    };
  }

  tableState() {
    return {
      room: this.room,
      created_by: this.createdBy ?? '',
      room_fee: this.fee,
      no_of_players: this.noOfPlayers,
      users: [0, 1, 2, 3].map((index) => this.userState(index)),
      current_turn: this.turn ? this.turn.seat : 0,
      players_done: this.seats.filter((seat) => seat?.isDone).length,
      players_won: this.finishedOrder.length,
      room_type: this.roomType,
    };
  }

  tokenData() {
    return this.seats
      .filter((seat) => seat !== null)
      .map((seat) => ({ user_id: seat.user.id, tokens: seat.tokens.slice() }));
  }

  waitSecondsLeft() {
    if (this.waitDeadline === null) return Math.ceil(this.services.timing.waitMs / 1000);
    return Math.max(1, Math.ceil((this.waitDeadline - this.services.scheduler.now()) / 1000));
  }

  turnSecondsLeft() {
    const { turnMs } = this.services.timing;
    if (!this.turn || !this.turn.prompted) return Math.ceil(turnMs / 1000);
    return Math.max(0, Math.ceil((this.turn.deadline - this.services.scheduler.now()) / 1000));
  }

  rootObject(position) {
    const playing = this.phase === 'playing';
    return {
      status: 1,
      message: '',
      table: this.tableState(),
      position,
      turn_start_at: playing ? this.turnSecondsLeft() : 0,
      dice: playing && this.turn.next !== null ? this.turn.next : 0,
      game_started: playing,
      current_turn_type: playing ? this.turn.type : '',
      timerStart: playing ? 0 : this.waitSecondsLeft(),
    };
  }

  // The answer to a resume: the table and the running turn's die values (for a turn that must
  // still throw, the coming throw is the last of them).
  resumeAnswer(index) {
    const answer = this.rootObject(index);
    let dices = [];
    if (this.phase === 'playing') {
      const { type, thrown, next, pending } = this.turn;
      dices = type === 'roll' ? [...thrown, next] : pending.slice();
    }
    return { ...answer, dices_rolled: dices };
  }

  // The answer to a resume after the match ended: the final table, the match shown as
  // started with no turn running; `end_game` follows.
  endedAnswer(index) {
    return {
      ...this.rootObject(index),
      game_started: true,
      current_turn_type: '',
      turn_start_at: 0,
      timerStart: 0,
      dice: 0,
      dices_rolled: [],
    };
  }

  // Delivery

  emitTo(index, event, payload) {
    const socket = this.seats[index]?.socket;
    if (socket) socket.emit(event, payload);
  }

  emitAll(event, payload, exceptIndex = -1) {
    for (let index = 0; index < 4; index++) {
      if (index !== exceptIndex) this.emitTo(index, event, payload);
    }
  }
}

module.exports = { Table, PAISE_PER_UNIT };
