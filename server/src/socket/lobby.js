'use strict';

// The lobby: who is online, the open tables and their room codes, public table matching,
// and the routing of every socket event to the table and seat of the socket that sent it.

const crypto = require('node:crypto');
const { Table, PAISE_PER_UNIT } = require('./table');
const { RealScheduler } = require('./scheduler');
const { randomSource } = require('./dice');
const { read, PayloadError } = require('./payload');

const ROOM_CODE_DIGITS = 6;

// How long the end of a match waits for a client that missed it.
const UNSEEN_END_MS = 5 * 60 * 1000;

const MESSAGES = {
  session: 'Your session has expired, please login again',
  noRoom: 'Room not found',
  full: 'Room is full',
  started: 'Game already started',
  playing: 'You are already playing a game',
  funds: 'Not enough amount in both wallet to play the game.',
  fundsCreate: 'Not enough amount in both wallet to create the game.',
  noGame: 'You are not playing any game',
  notSeated: 'You are not at this table',
  bad: 'Invalid request',
};

function timingFrom(options) {
  const turnMs = Math.round((options.turnSeconds ?? 30) * 1000);
  const waitMs = Math.round((options.waitSeconds ?? 120) * 1000);
  const unit = Math.min(1000, turnMs / 30);
  return {
    turnMs,
    waitMs,
    graceMs: options.graceMs ?? unit,
    stepMs: options.stepMs ?? unit,
    countBroadcastMs: options.countBroadcastMs ?? 1000,
  };
}

class Lobby {
  constructor(ctx) {
    this.ctx = ctx;
    const options = ctx.options ?? {};
    this.scheduler = options.scheduler ?? new RealScheduler();
    this.timing = timingFrom(options);
    this.seed = options.seed;
    this.roomRandom = randomSource(this.seed, 'rooms');
    this.tableSequence = 0;
    // Die values queued by the dev hook: for one room, or for whichever table draws next.
    this.scripted = { any: [], rooms: new Map() };
    this.tables = new Map();
    this.tableOfUser = new Map();
    // The end of a match not yet acknowledged by the player's client, by user id: a client whose
    // link dropped as the match ended resumes to it (`join` says joined, `join_previous` answers
    // the final table and sends `end_game` again) instead of never seeing its result.
    this.unseenEnds = new Map();
    this.online = new Map();
    this.countTimer = null;
    this.lastCount = 0;
    this.io = null;
    this.closed = false;
  }

  log(line) {
    this.ctx.log(line);
  }

  // Tests and benchmarks set the clock and timings before the first table opens.
  configure(settings) {
    if (this.tables.size > 0) throw new Error('configure the lobby before any table opens');
    if (settings.scheduler) this.scheduler = settings.scheduler;
    if ('seed' in settings) {
      this.seed = settings.seed;
      this.roomRandom = randomSource(this.seed, 'rooms');
    }
    this.timing = timingFrom({
      turnSeconds: this.timing.turnMs / 1000,
      waitSeconds: this.timing.waitMs / 1000,
      ...settings,
    });
  }

  attach(io) {
    this.io = io;
    io.on('connection', (socket) => this.connected(socket));
  }

  close() {
    if (this.closed) return;
    this.closed = true;
    this.scheduler.clearTimeout(this.countTimer);
    for (const table of [...this.tables.values()]) table.close('server shutdown');
  }

  // Online players

  register(socket, user) {
    const previous = socket.data.user;
    if (previous && previous.id !== user.id) {
      this.detach(socket);
      this.unregister(socket);
    }
    socket.data.user = user;
    if (!socket.data.registered) {
      socket.data.registered = true;
      this.online.set(user.id, (this.online.get(user.id) ?? 0) + 1);
      this.countChanged();
    }
  }

  unregister(socket) {
    const user = socket.data.user;
    if (!user || !socket.data.registered) return;
    socket.data.registered = false;
    const left = (this.online.get(user.id) ?? 1) - 1;
    if (left > 0) this.online.set(user.id, left);
    else this.online.delete(user.id);
    this.countChanged();
  }

  onlineCount() {
    return this.online.size;
  }

  // broadcast_count goes out at most once per countBroadcastMs, with the count of that moment.
  countChanged() {
    if (this.countTimer !== null || !this.io || this.closed) return;
    this.countTimer = this.scheduler.setTimeout(() => {
      this.countTimer = null;
      const count = this.onlineCount();
      if (count === this.lastCount) return;
      this.lastCount = count;
      this.io.emit('broadcast_count', { count });
    }, this.timing.countBroadcastMs);
  }

  // Tables

  newRoomCode() {
    for (;;) {
      const code = String(this.roomRandom.int(9 * 10 ** (ROOM_CODE_DIGITS - 1)) + 10 ** (ROOM_CODE_DIGITS - 1));
      if (!this.tables.has(code)) return code;
    }
  }

  // Queues die values for the throws drawn from now on (test hook); an empty list clears.
  scriptDice(values, room = null) {
    if (room !== null && !this.tables.has(room)) return null;
    const queue = room === null ? this.scripted.any : this.scripted.rooms.get(room) ?? [];
    if (values.length === 0) queue.length = 0;
    else queue.push(...values);
    if (room !== null) this.scripted.rooms.set(room, queue);
    return queue.length;
  }

  // Puts a seat's tokens on the given squares (test hook), so a test can reach the end of a
  // match without playing all of it. The clients learn the squares from the next throw request.
  placeTokens(room, index, tokens) {
    const table = this.tables.get(room);
    if (!table) return 'No open table has this room code';
    const seat = table.seats[index];
    if (!seat) return 'Nobody sits at that seat';
    if (seat.isDone) return 'That seat has ended its play';
    if (tokens.every((square) => square === 56)) return 'At least one token must still be on its way';
    seat.tokens = tokens.slice();
    this.log(`table ${room}: seat ${index} tokens placed at ${tokens.join(',')}`);
    return null;
  }

  scriptedDie(room) {
    const queue = this.scripted.rooms.get(room);
    if (queue?.length) return queue.shift();
    return this.scripted.any.length ? this.scripted.any.shift() : null;
  }

  openTable({ roomType, fee, noOfPlayers, createdBy }) {
    const room = this.newRoomCode();
    this.tableSequence += 1;
    const source = randomSource(this.seed, `table-${this.tableSequence}`);
    const table = new Table({
      room,
      roomType,
      fee,
      noOfPlayers,
      createdBy,
      matchId: crypto.randomUUID(),
      services: {
        scheduler: this.scheduler,
        random: { int: (n) => source.int(n), die: () => this.scriptedDie(room) ?? source.die() },
        ledger: this.ctx.ledger,
        log: (line) => this.log(line),
        timing: this.timing,
        onClosed: (closed) => this.tableClosed(closed),
        deliverEnd: (ended, payload) => this.deliverEnd(ended, payload),
        onUserGone: (from, userId) => {
          if (this.tableOfUser.get(userId) === from) this.tableOfUser.delete(userId);
        },
      },
    });
    this.tables.set(room, table);
    return table;
  }

  tableClosed(table) {
    if (this.tables.get(table.room) === table) {
      this.tables.delete(table.room);
      this.scripted.rooms.delete(table.room);
    }
    for (const seat of table.seats) {
      if (seat && this.tableOfUser.get(seat.user.id) === table) this.tableOfUser.delete(seat.user.id);
    }
  }

  // Sends `end_game` to every seat still at the table, asking each client to acknowledge it;
  // until it does, the player may resume to the ended match.
  deliverEnd(table, payload) {
    table.seats.forEach((seat, index) => {
      if (!seat || seat.isLeft) return;
      const entry = { table, index, payload, until: this.scheduler.now() + UNSEEN_END_MS };
      this.unseenEnds.set(seat.user.id, entry);
      if (seat.socket) this.sendEnd(seat.socket, seat.user.id, entry);
    });
  }

  sendEnd(socket, userId, entry) {
    socket.emit('end_game', entry.payload, () => {
      if (this.unseenEnds.get(userId) === entry) this.unseenEnds.delete(userId);
    });
  }

  unseenEnd(userId) {
    const entry = this.unseenEnds.get(userId);
    if (entry && entry.until <= this.scheduler.now()) {
      this.unseenEnds.delete(userId);
      return null;
    }
    return entry ?? null;
  }

  findPublicTable(noOfPlayers, fee) {
    for (const table of this.tables.values()) {
      if (table.roomType === 'public' && table.phase === 'waiting' && table.noOfPlayers === noOfPlayers && table.fee === fee && !table.isFull()) {
        return table;
      }
    }
    return null;
  }

  waitingAt(noOfPlayers, fee) {
    let count = 0;
    for (const table of this.tables.values()) {
      if (table.roomType === 'public' && table.phase === 'waiting' && table.noOfPlayers === noOfPlayers && table.fee === fee) {
        count += table.seatedCount();
      }
    }
    return count;
  }

  // The socket's seat, if it is the one connected to it.
  seatOfSocket(socket) {
    const user = socket.data.user;
    const table = user && this.tableOfUser.get(user.id);
    if (!table) return null;
    const index = table.seatOf(user.id);
    if (index === -1 || table.seats[index].socket !== socket) return null;
    return { table, index };
  }

  detach(socket) {
    const user = socket.data.user;
    const table = user && this.tableOfUser.get(user.id);
    if (table) table.socketGone(socket);
  }

  seatRefusal(user, current, feePaise) {
    if (current && current.phase !== 'waiting') return MESSAGES.playing;
    if (!this.ctx.ledger.canAfford(user.id, feePaise)) return MESSAGES.funds;
    return null;
  }

  // Seats `user` at `table`, or answers the seat already held there.
  seat(socket, user, table, colour) {
    const current = this.tableOfUser.get(user.id);
    if (current === table) {
      const index = table.seatOf(user.id);
      table.attach(index, socket);
      return { answer: table.rootObject(index) };
    }
    if (table.phase !== 'waiting') return { refused: MESSAGES.started };
    if (table.isFull()) return { refused: MESSAGES.full };
    const refused = this.seatRefusal(user, current, table.feePaise);
    if (refused) return { refused };
    if (current) current.leave(current.seatOf(user.id));
    this.detach(socket);
    // A new seat: the player has moved on from any match whose end it missed.
    this.unseenEnds.delete(user.id);
    const index = table.addPlayer(user, socket, colour);
    this.tableOfUser.set(user.id, table);
    return { answer: table.rootObject(index), then: () => table.tryStart() };
  }

  // Socket events

  connected(socket) {
    const on = (event, handler) => {
      socket.on(event, (...args) => {
        const ack = typeof args[args.length - 1] === 'function' ? args.pop() : null;
        const reply = (answer) => {
          if (ack) ack(answer);
        };
        try {
          handler(args[0], reply);
        } catch (err) {
          if (err instanceof PayloadError) {
            this.log(`refused ${event} from ${socket.id}: ${err.message}`);
            if (REFUSAL_ANSWERS[event]) reply(REFUSAL_ANSWERS[event](err));
          } else {
            this.log(`error in ${event} from ${socket.id}: ${err.stack || err.message}`);
          }
        }
      });
    };
    const refuse = (event, reason) => this.log(`refused ${event} from ${socket.id}: ${reason}`);
    const userFrom = (token) => this.ctx.accounts.userByToken(token);

    socket.on('disconnect', () => {
      this.detach(socket);
      this.unregister(socket);
    });

    on('join', (payload, reply) => {
      const { token } = read(payload, { token: 'token' });
      const user = userFrom(token);
      const server_time = String(Date.now());
      if (!user) {
        refuse('join', 'unknown session token');
        reply({ status: 0, message: MESSAGES.session, server_time, joined: 0 });
        return;
      }
      this.register(socket, user);
      const joined = this.tableOfUser.has(user.id) || this.unseenEnd(user.id) !== null;
      reply({ status: 1, message: '', server_time, joined: joined ? 1 : 0 });
      // A menu that registers shows only what it is pushed: a count that has not changed since
      // the last broadcast would otherwise never reach it.
      socket.emit('broadcast_count', { count: this.onlineCount() });
    });

    on('srever_time', (payload, reply) => {
      read(payload, {});
      reply({ status: 1, server_time: String(Date.now()) });
    });

    on('get_online_players', (payload, reply) => {
      read(payload, {});
      reply({ status: 1, count: this.onlineCount() });
    });

    on('get_online_players_in_table', (payload, reply) => {
      const { no_of_players, room_fee } = read(payload, { no_of_players: 'players', room_fee: 'fee' });
      reply({ status: 1, count: this.waitingAt(no_of_players, room_fee) });
    });

    on('createTable', (payload, reply) => {
      const { token, no_of_players, room_fee } = read(payload, { token: 'token', no_of_players: 'players', room_fee: 'fee' });
      const user = userFrom(token);
      if (!user) {
        refuse('createTable', 'unknown session token');
        reply({ status: 0, room: '', message: MESSAGES.session });
        return;
      }
      this.register(socket, user);
      if (!this.ctx.ledger.canAfford(user.id, room_fee * PAISE_PER_UNIT)) {
        reply({ status: 0, room: '', message: MESSAGES.fundsCreate });
        return;
      }
      for (const table of [...this.tables.values()]) {
        if (table.roomType === 'private' && table.createdBy === user.id && table.seatedCount() === 0) {
          table.close('replaced by a new room of its creator');
        }
      }
      const table = this.openTable({ roomType: 'private', fee: room_fee, noOfPlayers: no_of_players, createdBy: user.id });
      this.log(`table ${table.room}: private room for ${no_of_players} at ${room_fee} created`);
      reply({ status: 1, room: table.room, message: '' });
    });

    const joinWith = (event, user, table, colour, reply) => {
      const outcome = this.seat(socket, user, table, colour);
      if (outcome.refused) {
        refuse(event, outcome.refused);
        reply({ status: 0, message: outcome.refused });
        return;
      }
      reply(outcome.answer);
      if (outcome.then) outcome.then();
    };

    on('joinTable', (payload, reply) => {
      const { token, room, color } = read(payload, { token: 'token', room: 'room', color: 'colour' });
      const user = userFrom(token);
      if (!user) {
        refuse('joinTable', 'unknown session token');
        reply({ status: 0, message: MESSAGES.session });
        return;
      }
      this.register(socket, user);
      const table = this.tables.get(room);
      if (!table || table.roomType !== 'private') {
        refuse('joinTable', `no private room ${room}`);
        reply({ status: 0, message: MESSAGES.noRoom });
        return;
      }
      joinWith('joinTable', user, table, color, reply);
    });

    on('joinPublicTabel', (payload, reply) => {
      const { token, no_of_players, room_fee } = read(payload, { token: 'token', no_of_players: 'players', room_fee: 'fee' });
      const user = userFrom(token);
      if (!user) {
        refuse('joinPublicTabel', 'unknown session token');
        reply({ status: 0, message: MESSAGES.session });
        return;
      }
      this.register(socket, user);
      const current = this.tableOfUser.get(user.id);
      const same = current && current.roomType === 'public' && current.noOfPlayers === no_of_players && current.fee === room_fee;
      let table = same ? current : this.findPublicTable(no_of_players, room_fee);
      if (!table) {
        const refused = this.seatRefusal(user, current, room_fee * PAISE_PER_UNIT);
        if (refused) {
          refuse('joinPublicTabel', refused);
          reply({ status: 0, message: refused });
          return;
        }
        table = this.openTable({ roomType: 'public', fee: room_fee, noOfPlayers: no_of_players, createdBy: '' });
      }
      joinWith('joinPublicTabel', user, table, 0, reply);
    });

    on('join_previous', (payload, reply) => {
      read(payload, {});
      const user = socket.data.user;
      const table = user && this.tableOfUser.get(user.id);
      const unseen = user && !table ? this.unseenEnd(user.id) : null;
      if (unseen) {
        reply(unseen.table.endedAnswer(unseen.index));
        this.sendEnd(socket, user.id, unseen);
        return;
      }
      if (!table) {
        refuse('join_previous', user ? 'not seated' : 'socket has not joined');
        reply({ status: 0, message: MESSAGES.noGame });
        return;
      }
      const index = table.seatOf(user.id);
      table.attach(index, socket);
      reply(table.resumeAnswer(index));
    });

    on('leaveTable', (payload, reply) => {
      const { token, room } = read(payload, { token: 'token', room: 'room' });
      const user = userFrom(token);
      const table = user && this.tableOfUser.get(user.id);
      if (!user || !table || table.room !== room) {
        refuse('leaveTable', user ? `not seated at ${room}` : 'unknown session token');
        reply({ status: 0, message: user ? MESSAGES.notSeated : MESSAGES.session });
        return;
      }
      reply({ status: 1, message: '' });
      table.leave(table.seatOf(user.id));
    });

    // Events of a seated player: only the socket connected to the seat, for its own table.
    const seated = (event, payload, reply) => {
      const { room } = read(payload, { room: 'room' });
      const at = this.seatOfSocket(socket);
      if (!at || at.table.room !== room) {
        refuse(event, at ? `room ${room} is not the sender's table` : 'sender holds no seat');
        return null;
      }
      return at;
    };

    on('dice_rolled', (payload, reply) => {
      const at = seated('dice_rolled', payload, reply);
      if (!at) return;
      read(payload, { pending_dices: 'dieList' });
      this.act('dice_rolled', socket, at, at.table.diceRolled(at.index), reply);
    });

    on('move_made', (payload, reply) => {
      const at = seated('move_made', payload, reply);
      if (!at) return;
      const move = read(payload, {
        player_index: 'seat',
        token_index: 'tokenIndex',
        dice_value: 'die',
        pending_dices: 'dieList',
      });
      this.act('move_made', socket, at, at.table.moveMade(at.index, move.player_index, move.token_index, move.dice_value), reply);
    });

    on('send_emoji', (payload, reply) => {
      const at = seated('send_emoji', payload, reply);
      if (!at) return;
      const { position, emoji_index } = read(payload, { position: 'seat', emoji_index: 'emoji' });
      if (position !== at.index) {
        refuse('send_emoji', `position ${position} is not the sender's seat ${at.index}`);
        return;
      }
      reply({ status: 1, message: '' });
      at.table.emitAll(
        'received_emoji',
        { room: at.table.room, position: String(position), emoji_index: String(emoji_index) },
        at.index,
      );
    });

    on('requestTokens', (payload, reply) => {
      const at = seated('requestTokens', payload, reply);
      if (!at) return;
      reply({ status: 1, message: '' });
      socket.emit('tokenList', { tokens: at.table.tokenData() });
    });

    on('go_in_background', (payload, reply) => {
      read(payload, {});
      const at = this.seatOfSocket(socket);
      if (at) {
        at.table.seats[at.index].background = true;
        this.log(`table ${at.table.room}: seat ${at.index} went to the background`);
      }
      reply({ status: 1, message: '' });
    });

    on('ping', (payload, reply) => {
      read(payload, { pingCount: 'count' });
      reply({ status: 1 });
      socket.emit('pong');
    });

    on('knock_knock', (payload, reply) => {
      const { test } = read(payload, { test: 'text' });
      reply({ status: 1, test });
      socket.emit('knock_knock', { test });
    });
  }

  // Sends the answer of a throw or a move and runs what follows it. A refused throw or move
  // gets no answer (the client would take any answer as the throw or the move); the seat is
  // told the current turn again so that a client that lost track can carry on.
  act(event, socket, at, outcome, reply) {
    if (outcome.refused) {
      this.log(`refused ${event} from ${socket.id}: ${outcome.refused}`);
      at.table.repeatPrompt(at.index);
      return;
    }
    reply(outcome.answer);
    outcome.after();
  }
}

const REFUSAL_ANSWERS = {
  join: () => ({ status: 0, message: MESSAGES.bad, server_time: String(Date.now()), joined: 0 }),
  createTable: () => ({ status: 0, room: '', message: MESSAGES.bad }),
  // The room code is what the player typed: anything that is not a code names no room.
  joinTable: (err) => ({ status: 0, message: err.field === 'room' ? MESSAGES.noRoom : MESSAGES.bad }),
  joinPublicTabel: () => ({ status: 0, message: MESSAGES.bad }),
  join_previous: () => ({ status: 0, message: MESSAGES.bad }),
  leaveTable: () => ({ status: 0, message: MESSAGES.bad }),
  get_online_players_in_table: () => ({ status: 0, message: MESSAGES.bad, count: 0 }),
};

module.exports = { Lobby, MESSAGES };
