'use strict';
// Version and maintenance check answered to every client at start-up.
const { ok } = require('./envelope');

const DEFAULT_APP_SETTINGS = Object.freeze({
  value: 5,
  apk_link: '',
  undermaintenance: 'N',
  note: '',
  website_link: 'http://127.0.0.1/',
  number: '+910000000000',
  email: 'support@ludo.invalid',
});

function appVersionRoute(ctx) {
  return (req, res) => {
    const s = ctx.appSettings;
    ok(res, 'App version', {
      value: s.value,
      apk_link: s.apk_link,
      undermaintenance: s.undermaintenance,
      note: s.note,
      website_link: s.website_link,
      number: s.number,
      email: s.email,
    });
  };
}

module.exports = { DEFAULT_APP_SETTINGS, appVersionRoute };
