'use strict';
// The answer envelope every API endpoint uses: status 1 success, 0 refused, 3 session no longer valid.
const STATUS = { REFUSED: 0, OK: 1, NOT_LINKED: 2, SESSION_INVALID: 3 };

function ok(res, message, data = {}) {
  res.json({ status: STATUS.OK, message, data });
}

function refuse(res, message, data = {}) {
  res.json({ status: STATUS.REFUSED, message, data });
}

function sessionInvalid(res) {
  res.json({ status: STATUS.SESSION_INVALID, message: 'Session expired, please login again', data: {} });
}

module.exports = { STATUS, ok, refuse, sessionInvalid };
