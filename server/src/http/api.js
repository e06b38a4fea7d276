'use strict';
// Builds the express application serving the HTTP API.
const express = require('express');
const { appVersionRoute } = require('./app_version');

function buildApi(ctx) {
  const app = express();
  app.disable('x-powered-by');
  app.set('trust proxy', false);
  app.use(express.urlencoded({ extended: false, limit: '64kb' }));

  app.get('/app_version', appVersionRoute(ctx));
  app.post('/app_version', appVersionRoute(ctx));

  app.use((req, res) => {
    res.status(404).json({ status: 0, message: 'Not found', data: {} });
  });
  app.use((err, req, res, next) => {
    ctx.log(`http ${req.method} ${req.path} failed: ${err.message}`);
    if (res.headersSent) return next(err);
    res.status(err.status && err.status < 500 ? err.status : 500).json({ status: 0, message: 'Bad request', data: {} });
  });
  return app;
}

module.exports = { buildApi };
