-- ORV - CAIXA: the demonstration treasury's PIX receiving account, applied after demo.sql (and after a
-- client-variant organization's own script). The key is the demonstration organization's CNPJ.
INSERT INTO pix_parametros (pxp_codigo, pxp_tipo_chave, pxp_chave, pxp_nome, pxp_cidade)
VALUES (1, 'J', '12345678000195', 'PREF MUN DE CORVELINA', 'CORVELINA');
