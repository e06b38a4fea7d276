'use strict';
// Test hooks, mounted only with --dev: read one-time passwords, set the version answer, end
// sessions, move money in as the operator would, settle withdrawals and check the books.
const valid = require('../accounts/validation');
const { fieldOrQuery } = require('./fields');
const { ok, refuse } = require('./envelope');
const { parseUnits, toUnits } = require('../ledger/money');
const { profileRecord } = require('./profile_record');
const { randomHex } = require('../accounts/secrets');
const { hashPassword } = require('../accounts/passwords');

const { ADDRESS_FIELDS } = valid;

function mountDevRoutes(app, ctx) {
  const userFrom = (req) => {
    const mobile = valid.mobileNo(fieldOrQuery(req, 'mobile_no') ?? '');
    if (mobile) return ctx.accounts.byMobile(mobile);
    const numericId = fieldOrQuery(req, 'numeric_id');
    return numericId && /^\d{1,12}$/.test(numericId) ? ctx.accounts.byNumericId(numericId) : null;
  };
  const withUser = (handler) => (req, res) => {
    const user = userFrom(req);
    if (!user) return res.status(404).json({ status: 0, message: 'Unknown account', data: {} });
    return handler(req, res, user);
  };

  app.get('/dev/otp', (req, res) => {
    const mobile = valid.mobileNo(fieldOrQuery(req, 'mobile_no') ?? '');
    const otp = mobile ? ctx.otps.devCode(mobile) : null;
    if (!otp) return res.status(404).json({ otp: null });
    res.json({ otp });
  });

  app.post('/dev/app_version', (req, res) => {
    const changes = {};
    const value = fieldOrQuery(req, 'value');
    if (value !== undefined) {
      if (!/^\d{1,6}$/.test(value)) return refuse(res, 'value must be a whole number');
      changes.value = Number(value);
    }
    const maintenance = fieldOrQuery(req, 'undermaintenance');
    if (maintenance !== undefined) {
      if (maintenance !== 'Y' && maintenance !== 'N') return refuse(res, 'undermaintenance must be Y or N');
      changes.undermaintenance = maintenance;
    }
    for (const key of ['note', 'apk_link', 'website_link', 'number', 'email']) {
      const text = fieldOrQuery(req, key);
      if (text !== undefined) changes[key] = text.slice(0, 500);
    }
    ok(res, 'App version settings updated', ctx.appSettings.update(changes));
  });

  // A ready account for tests that are not about sign-up: mobile number confirmed unless
  // otp_verified=N, optional full name, address and money in either balance.
  app.post('/dev/account', async (req, res) => {
    const mobile = valid.mobileNo(fieldOrQuery(req, 'mobile_no') ?? '');
    if (!mobile) return refuse(res, 'mobile_no must be a 10 digit mobile number');
    if (ctx.accounts.byMobile(mobile)) return refuse(res, 'This mobile number is already registered');
    const username = valid.username(fieldOrQuery(req, 'username') ?? `p${mobile}`);
    if (!username || ctx.accounts.usernameTaken(username)) return refuse(res, 'username is invalid or taken');
    const passwordText = fieldOrQuery(req, 'password');
    const password = passwordText === undefined ? null : valid.password(passwordText);
    if (passwordText !== undefined && !password) return refuse(res, 'password must be 6 to 64 characters');
    const nameText = fieldOrQuery(req, 'name') ?? '';
    const fullName = nameText ? valid.fullName(nameText) : '';
    if (fullName === null) return refuse(res, 'name is not a valid full name');
    const emailText = fieldOrQuery(req, 'email') ?? '';
    const email = emailText ? valid.email(emailText) : '';
    if (email === null || (email && ctx.accounts.emailTaken(email))) return refuse(res, 'email is invalid or taken');
    const money = {};
    for (const wallet of ['main_wallet', 'win_wallet']) {
      const text = fieldOrQuery(req, wallet);
      money[wallet] = text === undefined || text === '0' ? 0 : parseUnits(text);
      if (money[wallet] === null) return refuse(res, `${wallet} must be a decimal with at most 2 places`);
    }
    let address = null;
    if (fieldOrQuery(req, 'address1') !== undefined) {
      address = valid.address(Object.fromEntries(ADDRESS_FIELDS.map((f) => [f, fieldOrQuery(req, f) ?? ''])));
      if (address.error) return refuse(res, address.error);
    }
    const verified = fieldOrQuery(req, 'otp_verified') ?? 'Y';
    if (verified !== 'Y' && verified !== 'N') return refuse(res, 'otp_verified must be Y or N');
    const passwordHash = password ? await hashPassword(password) : null;
    let user = ctx.accounts.create({ mobileNo: mobile, username, fullName, email, passwordHash });
    if (address) user = ctx.accounts.update(user.id, address.value);
    if (verified === 'Y') ctx.accounts.markOtpVerified(user.id);
    if (money.main_wallet) ctx.ledger.creditAdmin(user.id, money.main_wallet, 'main', 'dev account');
    if (money.win_wallet) ctx.ledger.creditAdmin(user.id, money.win_wallet, 'win', 'dev account');
    const token = ctx.accounts.issueSession(user.id);
    ok(res, 'Account created', { id: user.id, numeric_id: user.numeric_id, token, referral_code: user.referral_code });
  });

  app.post('/dev/revoke', withUser((req, res, user) => {
    ok(res, 'Sessions revoked', { revoked: ctx.accounts.revokeSessions(user.id) });
  }));

  app.post('/dev/credit', withUser((req, res, user) => {
    const amount = parseUnits(fieldOrQuery(req, 'amount') ?? '');
    if (!amount) return refuse(res, 'amount must be a positive decimal with at most 2 places');
    const wallet = fieldOrQuery(req, 'wallet') ?? 'main';
    if (wallet !== 'main' && wallet !== 'win') return refuse(res, 'wallet must be main or win');
    ctx.ledger.creditAdmin(user.id, amount, wallet, 'dev credit');
    const { main_wallet, win_wallet } = ctx.ledger.balances(user.id);
    ok(res, 'Credited', { main_wallet: toUnits(main_wallet), win_wallet: toUnits(win_wallet) });
  }));

  app.post('/dev/withdrawal', (req, res) => {
    const id = fieldOrQuery(req, 'id');
    const status = fieldOrQuery(req, 'status');
    if (!id || !/^\d{1,12}$/.test(id)) return refuse(res, 'id must be a withdrawal id');
    if (!['S', 'R', 'F'].includes(status)) return refuse(res, 'status must be S, R or F');
    const result = ctx.withdrawals.settle(Number(id), status);
    return result.ok ? ok(res, 'Withdrawal settled', { id: Number(id), status }) : refuse(res, result.message);
  });

  app.post('/dev/verify_email', withUser((req, res, user) => {
    ctx.accounts.markEmailVerified(user.id, user.email);
    ok(res, 'Email verified');
  }));

  app.post('/dev/fb_link', withUser((req, res, user) => {
    const facebookId = user.facebook_id ?? `fb${randomHex(8)}`;
    if (!user.facebook_id) ctx.accounts.linkFacebook(user.id, facebookId);
    ok(res, 'Facebook identity linked', { facebook_id: facebookId, fb_access_token: ctx.facebook.issueTestToken(facebookId) });
  }));

  app.get('/dev/user', withUser((req, res, user) => {
    const record = profileRecord(ctx, user, '');
    delete record.token;
    ok(res, 'Account', { id: user.id, ...record });
  }));

  // Die values for the coming throws of one open table (`room`) or of any table.
  app.post('/dev/dice', (req, res) => {
    if (!ctx.lobby) return refuse(res, 'the socket server is not running');
    const text = fieldOrQuery(req, 'values') ?? '';
    if (!/^([1-6](,[1-6]){0,99})?$/.test(text)) return refuse(res, 'values must be up to 100 die values 1-6, comma separated');
    const room = fieldOrQuery(req, 'room');
    if (room !== undefined && !/^\d{1,9}$/.test(room)) return refuse(res, 'room must be a room code');
    const values = text ? text.split(',').map(Number) : [];
    const queued = ctx.lobby.scriptDice(values, room ?? null);
    if (queued === null) return refuse(res, 'No open table has this room code');
    ok(res, 'Dice queued', { room: room ?? '', queued });
  });

  // A seat's four token squares (-1 yard, 0-55 on the way, 56 home) at an open table.
  app.post('/dev/tokens', (req, res) => {
    if (!ctx.lobby) return refuse(res, 'the socket server is not running');
    const room = fieldOrQuery(req, 'room') ?? '';
    const seat = fieldOrQuery(req, 'seat') ?? '';
    const text = fieldOrQuery(req, 'tokens') ?? '';
    if (!/^\d{1,9}$/.test(room)) return refuse(res, 'room must be a room code');
    if (!/^[0-3]$/.test(seat)) return refuse(res, 'seat must be 0-3');
    const tokens = text.split(',').map((v) => (/^-?\d{1,2}$/.test(v) ? Number(v) : NaN));
    if (tokens.length !== 4 || tokens.some((v) => !(v >= -1 && v <= 56))) {
      return refuse(res, 'tokens must be four squares from -1 to 56, comma separated');
    }
    const refused = ctx.lobby.placeTokens(room, Number(seat), tokens);
    if (refused) return refuse(res, refused);
    ok(res, 'Tokens placed', { room, seat: Number(seat), tokens });
  });

  // The server's view of the open tables: every one in brief, or one room in full.
  app.get('/dev/table', (req, res) => {
    if (!ctx.lobby) return refuse(res, 'the socket server is not running');
    const room = fieldOrQuery(req, 'room');
    const brief = (table) => ({
      room: table.room,
      room_type: table.roomType,
      phase: table.phase,
      room_fee: table.fee,
      no_of_players: table.noOfPlayers,
      seated: table.seatedCount(),
    });
    if (room === undefined) return ok(res, 'Open tables', [...ctx.lobby.tables.values()].map(brief));
    const table = ctx.lobby.tables.get(room);
    if (!table) return refuse(res, 'No open table has this room code');
    const { turn: t } = table;
    const turn = t && {
      seat: t.seat,
      type: t.type,
      thrown: t.thrown,
      pending: t.pending,
      next: t.next,
      seconds_left: table.phase === 'playing' ? table.turnSecondsLeft() : 0,
    };
    ok(res, 'Table', { ...brief(table), table: table.tableState(), turn });
  });

  // The socket's own endings, for the clients' recovery: the server ends every session of an
  // account (a DISCONNECT packet), refuses the next namespace CONNECTs, and reports the lobby.
  app.post('/dev/socket_disconnect', withUser((req, res, user) => {
    const sockets = [...ctx.io.of('/').sockets.values()].filter((s) => s.data.user?.id === user.id);
    for (const socket of sockets) socket.disconnect(true);
    ok(res, 'Sockets disconnected', { disconnected: sockets.length });
  }));

  app.post('/dev/socket_refuse', (req, res) => {
    const count = fieldOrQuery(req, 'count') ?? '1';
    if (!/^\d{1,3}$/.test(count)) return refuse(res, 'count must be a whole number up to 999');
    ctx.socketRefusals = Number(count);
    ok(res, 'Connections refused', { refusals: ctx.socketRefusals });
  });

  app.get('/dev/socket', (req, res) => {
    ok(res, 'Lobby', { online: ctx.lobby ? ctx.lobby.onlineCount() : 0, refusals: ctx.socketRefusals ?? 0 });
  });

  app.get('/dev/invariant', (req, res) => {
    const books = ctx.ledger.checkInvariant();
    ok(res, books.ok ? 'Books balance' : 'Books do not balance', books);
  });
}

module.exports = { mountDevRoutes };
